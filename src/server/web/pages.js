// Filters the papers' cards while the search is typed: a card stays when
// each word of the search is in its title or text. Without this script the
// search goes to the server, which filters the same way.
"use strict";
(function () {
  var field = document.getElementById("search");
  var cards = document.getElementById("cards");
  var none = document.getElementById("none");
  if (!field || !cards || !none) return;
  var items = Array.prototype.slice.call(cards.children);
  function filter() {
    var words = field.value.toLowerCase().split(/\s+/).filter(Boolean);
    var shown = 0;
    items.forEach(function (item) {
      var text = item.textContent.toLowerCase();
      var match = words.every(function (word) { return text.indexOf(word) >= 0; });
      item.hidden = !match;
      if (match) shown++;
    });
    if (items.length > 0) none.hidden = shown > 0;
  }
  field.addEventListener("input", filter);
  filter();
})();
