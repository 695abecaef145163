// The effects that move the picture a line at a time, followed cheaply.
// Their steps copy large areas of the screen one pixel over, put lines of
// the picture and fill lines with the background; a timed slide runs many
// steps per tick, which done pixel by pixel would copy the whole picture
// thousands of times. BANDS follows the same steps as a map of where each
// place's pixels come from (the area as the phase began, the picture, or
// the background), in runs, so that a step costs a few runs and the area is
// drawn once a tick from the map.
//
// A map moves along one axis: across x (horizontal, the wipes and the
// horizontal split) or along y (vertical, the vertical split and Plummet).
// It is cut across the other axis into bands wherever a step's edge falls,
// each band holding runs along the moving axis. Coordinates are the
// picture's (as in a picture frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum BandSource : int32_t {
    BAND_SCREEN = 0,       // the area as the phase began
    BAND_PICTURE = 1,      // the slide's picture
    BAND_BACKGROUND = 2,   // the show's background
};

// A run of places along the moving axis, [from, to), whose pixels come from
// `source`: along from `sourceAlong` on, across shifted by `acrossShift`.
struct BANDRUN {
    int32_t from, to;
    int32_t source;
    int32_t sourceAlong;
    int32_t acrossShift;
};

// What Render gives: a rectangle in picture coordinates and where its
// pixels come from (x, y of the source's top-left pixel; none for the
// background).
struct BANDPIECE {
    int32_t x, y, w, h;
    int32_t source;
    int32_t sourceX, sourceY;
};

class BANDS {
public:
    // A map over along [alongFrom, alongTo) x across [acrossFrom, acrossTo),
    // everything showing the screen as it is.
    BANDS(bool vertical, int32_t alongFrom, int32_t alongTo, int32_t acrossFrom, int32_t acrossTo);

    // The steps, in picture coordinates as the effects give them. False
    // when a step moves across the map's axis (it cannot follow it).
    bool Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t toX, int32_t toY);
    void Put(int32_t x, int32_t y, int32_t w, int32_t h, int32_t toX, int32_t toY);
    void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The rectangles of the map, each with its source: together they cover
    // the map, none overlapping another.
    std::vector<BANDPIECE> Render() const;
    // Runs in all bands, for tests and budgets.
    size_t RunCount() const;

private:
    struct BAND {
        int32_t from, to;   // across
        std::vector<BANDRUN> runs;   // sorted, covering along [alongFrom_, alongTo_)
    };
    // Splits bands so that `at` is an edge; the index of the band starting there.
    size_t SplitAt(int32_t at);
    // The bands lying within [from, to) across, after splitting.
    void Range(int32_t from, int32_t to, size_t* first, size_t* last);
    // Overwrites along [from, to) of a band with `runs` (already in place).
    static void Write(BAND& band, int32_t from, int32_t to, const std::vector<BANDRUN>& runs);
    // What a band shows along [from, to) (within the map), as runs.
    static std::vector<BANDRUN> Read(const BAND& band, int32_t from, int32_t to);
    static void Merge(std::vector<BANDRUN>& runs);

    bool vertical_;
    int32_t alongFrom_, alongTo_;
    std::vector<BAND> bands_;
};
