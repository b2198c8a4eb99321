// A to-do counter: counts the lines of the paper that start with "[ ]" (to
// do) and "[x]" (done) and shows the count in the title.
var m = new Memo();
var lines = m.text.split(/\r\n|\r|\n/);
var open = 0, done = 0;
for (var i = 0; i < lines.length; i++) {
    var line = lines[i].replace(/^\s+/, "");
    if (line.indexOf("[ ]") == 0)
        open++;
    else if (line.toLowerCase().indexOf("[x]") == 0)
        done++;
}
m.title = "To do: " + open + "  done: " + done;
