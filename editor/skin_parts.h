// The skin functions of the editor parts the plugin is given at start-up
// (plugin/VQ6EditorLink.h): each plugin instance reserves the process's skin
// bitmap set while it is created and releases it when it is destroyed; the
// pictures are decoded by the editor when it first opens.
//
// The editor library calls ProvideSkinParts when it fills the parts it
// installs with SetVQ6EditorParts, beside its editor factory:
//   VQ6EditorParts parts;
//   parts.createEditor = ...;
//   VQ6::ProvideSkinParts(&parts);
//   VQ6::SetVQ6EditorParts(&parts);
#pragma once

#include "plugin/VQ6EditorLink.h"

namespace VQ6 {

// Sets acquireSkins and releaseSkins of parts (null: nothing).
void ProvideSkinParts(VQ6EditorParts* parts);

}  // namespace VQ6
