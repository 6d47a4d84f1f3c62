#pragma once
// The providers that talk to their manager program through the standard
// exchange files exactly as the exchange-file base does: each only names its
// type, its name (which also names its backup files) and where its files and
// manager program lie. Windows paths of the defaults go under the TEF base
// folder (PastasTEF.h); the application may set any of them afterwards.

#include "counter/tef/TRURoTEFDClass.h"

class TRURoTEFDDial : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDDial(TRURoTEFD *AOwner);
};

class TRURoTEFDDisc : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDDisc(TRURoTEFD *AOwner);
};

class TRURoTEFDHiper : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDHiper(TRURoTEFD *AOwner);
};

class TRURoTEFDGpu : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDGpu(TRURoTEFD *AOwner);
};

class TRURoTEFDGoodCard : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDGoodCard(TRURoTEFD *AOwner);
};

class TRURoTEFDFoxWin : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDFoxWin(TRURoTEFD *AOwner);
};

class TRURoTEFDPetroCard : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDPetroCard(TRURoTEFD *AOwner);
};

class TRURoTEFDCrediShop : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDCrediShop(TRURoTEFD *AOwner);
};

class TRURoTEFDConvCard : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDConvCard(TRURoTEFD *AOwner);
};

class TRURoTEFDCliSitefModular : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDCliSitefModular(TRURoTEFD *AOwner);
};

// Shares the folders of the Dial back-end; only its manager differs.
class TRURoTEFDDirecao : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDDirecao(TRURoTEFD *AOwner);
};

class TRURoTEFDElgin : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDElgin(TRURoTEFD *AOwner);
};

// Tells its manager, on a payment and on the confirmation before the next
// card, that the coupon holds more than one card (099-000 = "1"). Its
// manager lies under the programs folder of the environment.
class TRURoTEFDAuttar : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDAuttar(TRURoTEFD *AOwner);
    void FinalizarRequisicao() override;

    // The folder of "ProgramFiles(x86)" trimmed, else of "ProgramFiles",
    // joined with Auttar and IntegradorTEF-IP.exe; without either, the
    // fixed Windows path. Mapped as every default.
    static QString ProgramaGerentePadrao();
};
