#pragma once
// The exceptions of the fiscal-document layer. The NF-e and CT-e components
// derive theirs from ERURoDFeException.

#include "platform/util/ERURoException.h"

class ERURoDFeException : public ERURoException
{
public:
    using ERURoException::ERURoException;
};

// A certificate whose private key may not be exported.
class ERURoDFeExceptionNoPrivateKey : public ERURoDFeException
{
public:
    using ERURoDFeException::ERURoDFeException;
};

// A transmission that ended with the socket time-out.
class ERURoDFeExceptionTimeOut : public ERURoDFeException
{
public:
    using ERURoDFeException::ERURoDFeException;
};
