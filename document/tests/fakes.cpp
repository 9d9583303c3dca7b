/*
 * Gives storage to the two static counters that CountedObj instances share.
 */
#include "fakes.h"

int CountedObj::live = 0;
int CountedObj::removed = 0;
