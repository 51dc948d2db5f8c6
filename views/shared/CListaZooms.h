#pragma once
// The zoom history of a chart window, with which the user steps back through earlier zoom windows.

#include <memory>
#include <vector>

// One zoom window: the chart's zoom limits on the x axis and the y axis, -1 until filled.
struct CZoom {
    double MinX = -1.0;
    double MaxX = -1.0;
    double MinY = -1.0;
    double MaxY = -1.0;
};

class CListaZooms {
public:
    CListaZooms();
    ~CListaZooms();
    CListaZooms(const CListaZooms&) = delete;
    CListaZooms& operator=(const CListaZooms&) = delete;

    bool Vaciar();
    // Appends a copy, also of a window the newest entry already holds.
    bool AnadirZoom(const CZoom& zoom);
    // Deletes the newest entry and copies the one that is then newest into *anterior (left alone when none
    // remains); false, with nothing done, for an empty list.
    bool SacarZoom(CZoom* anterior);
    int Numero() const;

private:
    std::vector<std::unique_ptr<CZoom>> zooms_; // oldest first
};
