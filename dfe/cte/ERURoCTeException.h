#pragma once
// The refusals of the CT-e classes (component, collection, DACTE).

#include "dfe/core/ERURoDFeException.h"

class ERURoCTeException : public ERURoDFeException
{
public:
    using ERURoDFeException::ERURoDFeException;
};
