/*
 * Defines the shared generator, whose state is 1 until Seed runs, so an unseeded first draw
 * returns 41.
 */
#include "DemoRandom.h"

CDemoRandom DemoRandom;
