#pragma once
// The order of a page control's pages, as plain arithmetic: the page control
// itself and whatever models the panel's pages without one follow it.

namespace scankeys::ui {

// The page after (or before) `index` among `count`, wrapping; from no page
// (-1), the first (or last). -1 when there are none.
inline int NextPageIndex(int count, int index, bool forward) {
    if (count <= 0) return -1;
    if (index < 0) index = forward ? count - 1 : 0;
    return forward ? (index + 1) % count : (index + count - 1) % count;
}

// The active page once page `removed` of `count` has gone, numbered as the
// pages then are: whichever page goes, the one after it (wrapping) becomes
// active; none when it was the only one.
inline int ActiveAfterRemoving(int count, int removed) {
    if (count <= 1) return -1;
    const int next = NextPageIndex(count, removed, true);
    return next > removed ? next - 1 : next;
}

}  // namespace scankeys::ui
