// Schema of the Particles table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetParticleTypeGroup() {
  static TTypeGroup group(xmlname::Particle, eParticles, eProject, 41, -1, -1, -1);
  return group;
}

void BuildParticleTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetParticleTypeGroup(), requestedVersion, currentVersion, {});
}
