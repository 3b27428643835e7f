// Schema of the ParticleContainers table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetParticleContainerTypeGroup() {
  static TTypeGroup group(xmlname::ParticleContainer, eParticleContainers, eProject, 41, -1, -1, -1);
  return group;
}

void BuildParticleContainerTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetParticleContainerTypeGroup(), requestedVersion, currentVersion, {});
}
