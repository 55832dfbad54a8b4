// Compiled with one layer's view of the bundle's headers. With VQPDE_PROBE_HEADER it includes a
// header of a layer above and uses what that header defines inline, so only the include path can
// stop it; without, it is a plain source of the layer.
#ifdef VQPDE_PROBE_HEADER
#include VQPDE_PROBE_HEADER
int ProbeUse() { return int(sizeof(VQPDE_PROBE_USE)); }
#else
#include "core/CFBase.h"
OSStatus ProbeUse() { return 0; }
#endif
