#pragma once
// The server's HTTP side on GNU libmicrohttpd: a few threads, each waiting on
// its own epoll set, serve every connection; a connection costs a socket and
// a small buffer, never a thread, so slow or idle clients cannot crowd out
// the others. Bodies are read piece by piece within their limits, password
// hashing goes to a bounded queue while its connection is set aside, and
// every refusal is logged.

#include "hash_queue.h"
#include "routes.h"

#include <string>

struct MHD_Daemon;
struct MHD_Connection;
class Certificates;

class HttpServer {
public:
    // certificates: null for plain HTTP.
    HttpServer(ServerState& state, Certificates* certificates);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Starts listening and serving. False with the reason when it cannot.
    bool start(std::string& error);
    int port() const;
    // Refuses the logins still waiting for a hash, finishes the running
    // ones, and closes every connection.
    void stop();

    // Called by the HTTP library.
    struct Call;
    int on_request(MHD_Connection* connection, const char* url, const char* method,
                   const char* upload_data, size_t* upload_size, Call*& call);

private:
    int begin(MHD_Connection* connection, const char* url, const char* method, Call& call);
    int read_body(Call& call, const char* data, size_t size);
    int finish(MHD_Connection* connection, Call& call);
    int send_later(MHD_Connection* connection, Call& call, Outcome outcome);
    int send(MHD_Connection* connection, Call& call, Reply reply);

    ServerState& state_;
    Certificates* certificates_;
    HashQueue hashing_;
    MHD_Daemon* daemon_ = nullptr;
};
