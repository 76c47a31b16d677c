// The machine state files (emulator/snapshot/) read and restore the whole
// machine, private fields included, through one friend of each hardware
// class: machinestate::Access. Nothing else uses it.
#pragma once

namespace machinestate {
struct Access;
} // namespace machinestate
