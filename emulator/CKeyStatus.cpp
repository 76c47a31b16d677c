#include "CKeyStatus.h"

void CKeyStatus::Initialize(CSFRRam* registerFile, int32_t bodyFamily, const BodyName& name,
                            int32_t /*driveFlag*/, int32_t option1, int32_t option2)
{
    if (bodyFamily == kNoBodyFamily)
        return;
    registers = registerFile;
    family = bodyFamily;
    bodyName = name;
    portOption1 = option1;
    portOption2 = option2;
    subBody = SubBodyOf(name);
}
