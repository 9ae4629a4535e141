// The cross-section of the twisting column: the outline of a plus sign whose arms reach 1.05
// from the centre and are 0.7 wide.
#pragma once

// 12 points (x, z), turning from the +x axis towards the +z axis, so that faces built ring to
// ring in this order wind counter-clockwise seen from outside the column.
extern const float g_crossProfile[12][2];
