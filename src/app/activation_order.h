#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <list>

// The program's windows, most recently activated first. Every window event
// passes through here, so each step takes the same short time however many
// papers there are. A window leaves the list when it is destroyed.
class ActivationOrder : public QObject {
    Q_OBJECT
public:
    // Puts the window first.
    void bring_to_front(QWidget* window);
    // Puts the window first unless it is listed already.
    void add(QWidget* window);
    bool contains(QWidget* window) const { return places_.contains(window); }

    auto begin() const { return windows_.cbegin(); }
    auto end() const { return windows_.cend(); }

private:
    void forget(QObject* window);

    std::list<QPointer<QWidget>> windows_;
    QHash<const QObject*, std::list<QPointer<QWidget>>::iterator> places_;
};
