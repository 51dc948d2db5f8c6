/*
 * Holds the parts of the list store that do not depend on the row type: column fitting, type-ahead
 * search and sort state. Rows stay in ascending order, and a descending display is only a reversed
 * index. The attached list is told about counts and redraws, and may be absent.
 */
#include "comms/shell/CObjectListBoxData.h"

#include <cstdint>

CListView::~CListView() = default;
CObjectListBoxDataBase::~CObjectListBoxDataBase() = default;

std::vector<int> FitColumnsToWidth(const std::vector<int>& widths, bool proportional, int width) {
    if (!proportional || widths.empty())
        return widths;
    std::vector<int> out;
    uint16_t sum = 0; // the sum is kept in 16 bits
    for (size_t i = 0; i + 1 < widths.size(); ++i) {
        // Multiplied in 64 bits so a large width cannot overflow. Each share is rounded down: 333
        // pixels for 30, 30 and 40 percent give 99, 99 and, as the remainder, 135.
        const int w = static_cast<int>(static_cast<int64_t>(width) * widths[i] / 100);
        out.push_back(w);
        sum = static_cast<uint16_t>(sum + w);
    }
    out.push_back(width - sum);
    return out;
}

int FindListItem(int count, int start, std::string_view text, int flags,
                 const std::function<std::string(int item)>& itemText) {
    if (start < 0)
        start = 0;
    // A start equal to the count is accepted: it scans nothing but can still wrap.
    if (start > count)
        return -1;
    auto search = [&](int from) {
        int best = -1;
        size_t bestLength = 0;
        for (int item = from; item < count; ++item) {
            const std::string t = itemText(item);
            size_t n = 0;
            while (n < t.size() && n < text.size() && t[n] == text[n])
                ++n;
            // Strictly greater, so the first of equally good items wins. For "Bern", "Beta" scores
            // 2 and is then beaten by "Bern" with 4.
            if (n > bestLength) {
                bestLength = n;
                best = item;
            }
        }
        return best;
    };
    int found = search(start);
    if (found < 0 && start > 0 && (flags & kFindWrap))
        found = search(0);
    return found;
}

bool CObjectListBoxDataBase::SetSortColumn(int column, bool ascending) {
    // No sort is needed here, because RowIndex reads the same rows from the other end.
    if (column == sortColumn_) {
        if (ascending == ascending_)
            return false;
        ascending_ = ascending;
        return true;
    }
    sortColumn_ = column;
    ascending_ = ascending;
    return Sort();
}

void CObjectListBoxDataBase::ColumnClick(int column) {
    // Another column asks for ascending; the current one asks for the opposite of its present
    // direction.
    if (SetSortColumn(column, column != sortColumn_ || !ascending_) && list_)
        list_->RedrawItems();
}

int CObjectListBoxDataBase::FindItem(int start, std::string_view text, int flags) const {
    return FindListItem(RowCount(), start, text, flags, [this](int item) { return GetItemText(item, 0); });
}

std::vector<int> CObjectListBoxDataBase::FitColumnsToWidth(int width) const {
    std::vector<int> widths;
    for (const auto& c : columns_)
        widths.push_back(c.width);
    // The :: reaches the free function, which the member of the same name hides.
    return ::FitColumnsToWidth(widths, proportional_, width);
}

void CObjectListBoxDataBase::UpdateItemCount(bool resort) {
    if (!list_)
        return;
    list_->SetVirtualItemCount(RowCount());
    if (resort) {
        Sort();
        list_->RedrawItems();
    }
}
