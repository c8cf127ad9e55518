/* Settings shared by some of the sources. */
#ifndef CONFIG_H
#define CONFIG_H

#define RING_SIZE 16
#define SCALE_FACTOR 5

#endif
