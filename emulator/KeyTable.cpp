#include "KeyTable.h"

#include "CSFRRam.h"

#include <cstring>

namespace {

constexpr int32_t B = Reg::PORTB, A = Reg::PORTA;

// Indexed by key code: strobe register, strobe bit, scan register, scan bit.
const KeyTableEntry kKeyTable[keys::kLastKey + 1] = {
    {0, 0, 0, 0, "Null"},  {B, 0, A, 3, "0"},     {B, 0, A, 0, "1"},     {B, 0, A, 1, "2"},
    {B, 0, A, 2, "3"},     {B, 1, A, 0, "4"},     {B, 1, A, 1, "5"},     {B, 1, A, 2, "6"},
    {B, 2, A, 0, "7"},     {B, 2, A, 1, "8"},     {B, 2, A, 2, "9"},     {B, 3, A, 5, "AC"},
    {B, 1, A, 3, "Add"},   {B, 7, A, 1, "Alpha"}, {B, 1, A, 5, "Ans"},   {B, 6, A, 3, "Sum"},
    {B, 4, A, 4, "Cos"},   {B, 2, A, 5, "Del"},   {B, 2, A, 4, "Div"},   {B, 4, A, 1, "DMS"},
    {B, 0, A, 4, "Dot"},   {B, 6, A, 2, "Down"},  {B, 3, A, 1, "Eng"},   {B, 0, A, 6, "Equ"},
    {B, 5, A, 0, "Frac"},  {B, 6, A, 1, "Calc"},  {B, 7, A, 2, "Left"},  {B, 6, A, 5, "Ln"},
    {B, 6, A, 4, "VarX"},  {B, 5, A, 4, "LogXY"}, {B, 3, A, 2, "LPar"},  {B, 7, A, 5, "Menu"},
    {B, 4, A, 5, "M+"},    {B, 2, A, 3, "Mul"},   {B, 4, A, 0, "Neg"},   {0, 0, 0, 0, "On"},
    {B, 6, A, 0, "Optn"},  {B, 5, A, 2, "PowX2"}, {B, 5, A, 3, "PowXY"}, {B, 3, A, 0, "RCL"},
    {B, 7, A, 4, "Right"}, {B, 3, A, 3, "RPar"},  {B, 3, A, 4, "SD"},    {B, 7, A, 0, "Shift"},
    {B, 4, A, 3, "Sin"},   {B, 5, A, 1, "Sqrt"},  {B, 1, A, 4, "Sub"},   {B, 5, A, 5, "Tan"},
    {B, 7, A, 3, "Up"},    {B, 4, A, 2, "Inv"},   {B, 0, A, 5, "x10"},
};

} // namespace

namespace keys {

const KeyTableEntry& Entry(int code)
{
    if (code < 0 || code > kLastKey)
        return kKeyTable[0];
    return kKeyTable[code];
}

bool IsMatrixKey(int code)
{
    return code >= kFirstKey && code <= kLastKey && code != kOnKey;
}

int CodeOf(const char* name)
{
    if (!name)
        return -1;
    for (int code = 0; code <= kLastKey; ++code)
        if (std::strcmp(kKeyTable[code].name, name) == 0)
            return code;
    return -1;
}

} // namespace keys
