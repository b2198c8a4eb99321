// Reads a text file beside this script and prints its lines into the paper,
// numbered. Change the name to read another file.
var name = "readfile.js";

var lines = new Strings();
if (!lines.loadFromFile(name)) {
    println("cannot read " + name);
} else {
    for (var i = 0; i < lines.count; i++)
        println((i + 1) + ": " + lines[i]);
}
