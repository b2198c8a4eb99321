// A drawing that becomes the whole window: a pie chart with a ring and a
// caption. Run "reset to TEXT mode" from the paper menu (or ShowAsText) to
// get the text back.
var m = new Memo();
var w = m.width, h = m.height;
var size = Math.min(w, h) - 40;

m.Clear();
// Colours are 0xAABBGGRR: alpha, blue, green, red.
m.FillPie(0xF0FFFFFF, 0, 0, w, h, 0, 360);           // a pale background
m.FillPie(0xFF3050E0, 20, 20, size, size, -90, 130); // red slice
m.FillPie(0xFF40B040, 20, 20, size, size, 40, 100);  // green slice
m.FillPie(0xFFE09030, 20, 20, size, size, 140, 130); // blue slice
m.DrawArc(0xFF303030, 3, 16, 16, size + 8, size + 8, 0, 360);
m.DrawText("Today", 0, h - 30, 16, 40, 40, 40, 255, "DejaVu Sans", w, 24, 1, 1);
if (isNaN(m.Update()))
    println("The paper must be visible to show a drawing.");
