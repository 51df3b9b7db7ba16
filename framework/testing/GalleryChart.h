// The chart's entry in the control gallery: a live-style chart of a few hours of kiln temperatures.
#pragma once

class TWinControl;

// Places a chart filling parent: three fast lines over a date-time axis, a manual temperature range, the
// legend on top, and one point series.
void AddChartToGallery(TWinControl* parent);
