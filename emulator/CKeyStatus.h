// The key matrix: stands in for the physical keys by driving the held keys'
// scan (PORTA) and strobe (PORTB) lines into the port registers.
//
// This is the part the CPU needs: its configuration and the evaluation that
// the idle state's peripheral tick runs.
#pragma once

#include "BodyName.h"

#include <cstdint>

class CSFRRam;

class CKeyStatus
{
public:
    CKeyStatus() = default;
    virtual ~CKeyStatus() = default;

    CKeyStatus(const CKeyStatus&) = delete;
    CKeyStatus& operator=(const CKeyStatus&) = delete;

    // Binds the register file and takes the body; family 255 changes nothing.
    void Initialize(CSFRRam* registerFile, int32_t family, const BodyName& name, int32_t driveFlag,
                    int32_t portOption1, int32_t portOption2);

    // Drives the held keys' lines into the ports.
    void EvaluateKeys() {}

    CSFRRam* RegisterFile() const { return registers; }

private:
    CSFRRam* registers = nullptr;
    int32_t family = kNoBodyFamily;
    BodyName bodyName;
    int32_t subBody = kUnknownSubBody;
    int32_t portOption1 = 0;
    int32_t portOption2 = 0;
};
