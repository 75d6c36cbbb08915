// Time: seconds from a monotonic clock (the PC's clock counted elapsed time, not processor time).
#pragma once

double clock_seconds();
