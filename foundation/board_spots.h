// Where the camera stands to look at each club park's video board, by park
// index 0..27: inches and whole degrees. The board sequence turns the camera
// here; the park generator puts each board in this view.
#pragma once
#include <cstdint>

struct BoardCameraSpot {
    int16_t x, y, z;
    int16_t pitch, yaw, roll;
};

inline constexpr int BOARD_PARKS = 28;
inline constexpr int16_t BOARD_VIEW_FOV = 18;  // the field of view the sequence turns to

inline constexpr BoardCameraSpot board_camera_spots[BOARD_PARKS] = {
    {-1563, 1261, 1343, 358, 35, 0}, {1060, 661, 1060, 358, 75, 0},   {1678, 421, 1388, 348, 325, 0},
    {615, 1381, -1332, 358, 55, 0},  {-368, 661, 3509, 358, 75, 0},   {-1155, 471, 1165, 358, 45, 0},
    {2979, 1141, 1734, 358, 345, 0}, {936, 301, 194, 358, 55, 0},     {733, 541, 4130, 358, 105, 0},
    {-240, 541, 2423, 358, 75, 0},   {-238, 61, 1090, 348, 25, 0},    {4144, 1141, -1473, 358, 355, 0},
    {1607, 901, -946, 358, 355, 0},  {-1146, 541, -879, 358, 25, 0},  {-819, 781, 1148, 358, 35, 0},
    {1260, 181, 560, 348, 5, 0},     {2349, 301, 441, 358, 15, 0},    {-508, 421, -1382, 358, 65, 0},
    {1060, 1021, 1060, 358, 45, 0},  {1944, 301, 2140, 338, 75, 0},   {-330, 1261, -2277, 358, 65, 0},
    {1665, 421, -45, 358, 45, 0},    {2086, 61, -2221, 348, 15, 0},   {502, 1501, 3454, 8, 175, 0},
    {1576, 421, -1730, 358, 15, 0},  {-1784, 1261, 2405, 358, 65, 0}, {-3284, 421, 1252, 358, 65, 0},
    {809, 781, 3489, 348, 235, 0},
};
