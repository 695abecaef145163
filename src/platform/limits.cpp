/*
 * Holds the inflation bound in force, starting at MAX_INFLATED_SIZE.
 */
#include "platform/limits.h"

unsigned long inflateLimit = MAX_INFLATED_SIZE;
