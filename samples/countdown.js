// A countdown in the paper's title. Scripts cannot read a paper's expiry
// date, so the day to count down to is set here: change it to yours.
var target = new Date(2027, 0, 1, 0, 0, 0); // 1 January 2027, 00:00
var name = "New Year";

var m = new Memo();
var left = target.getTime() - new Date().getTime();
if (left <= 0) {
    m.title = name + ": now!";
} else {
    var minutes = Math.floor(left / 60000);
    var days = Math.floor(minutes / (24 * 60));
    var hours = Math.floor(minutes / 60) % 24;
    m.title = name + ": " + days + " d " + hours + " h " + (minutes % 60) + " min";
}
// With a script interval of 60 seconds the title keeps counting.
