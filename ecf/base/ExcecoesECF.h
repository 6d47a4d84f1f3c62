#pragma once
// The exceptions of the fiscal-printer layer: one generic error and the six
// kinds a caller may tell apart (refused or unsupported command, printer
// not answering, paper out, time-out, driver not active, driver busy).

#include "platform/util/ERURoException.h"

class ERURoECFErro : public ERURoException
{
public:
    using ERURoException::ERURoException;
};

class ERURoECFCMDInvalido : public ERURoECFErro
{
public:
    using ERURoECFErro::ERURoECFErro;
};

class ERURoECFSemResposta : public ERURoECFErro
{
public:
    using ERURoECFErro::ERURoECFErro;
};

class ERURoECFSemPapel : public ERURoECFErro
{
public:
    using ERURoECFErro::ERURoECFErro;
};

class ERURoECFTimeOut : public ERURoECFErro
{
public:
    using ERURoECFErro::ERURoECFErro;
};

class ERURoECFNaoInicializado : public ERURoECFErro
{
public:
    using ERURoECFErro::ERURoECFErro;
};

class ERURoECFOcupado : public ERURoECFErro
{
public:
    using ERURoECFErro::ERURoECFErro;
};
