// The chart library as the windows load it: the entry points of api.cpp, taken whole from fxchart.
