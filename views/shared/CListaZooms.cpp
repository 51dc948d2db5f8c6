/*
 * Keeps a stack of owned copies of zoom windows: adding and removing both work at the end, and
 * clearing frees every copy.
 */
#include "views/shared/CListaZooms.h"

namespace {
constexpr size_t kReserva = 16; // a chart window rarely goes deeper
}

CListaZooms::CListaZooms() {
    zooms_.reserve(kReserva);
}

CListaZooms::~CListaZooms() {
    Vaciar();
}

bool CListaZooms::Vaciar() {
    zooms_.clear();
    return true;
}

bool CListaZooms::AnadirZoom(const CZoom& zoom) {
    zooms_.push_back(std::make_unique<CZoom>(zoom));
    return true;
}

bool CListaZooms::SacarZoom(CZoom* anterior) {
    if (zooms_.empty()) return false;
    zooms_.pop_back();
    // With A and B stored, the first call hands out A; the second answers true but writes nothing.
    if (!zooms_.empty() && anterior != nullptr) *anterior = *zooms_.back();
    return true;
}

int CListaZooms::Numero() const {
    return static_cast<int>(zooms_.size());
}
