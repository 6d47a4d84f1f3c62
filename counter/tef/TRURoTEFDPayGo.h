#pragma once
// PayGo and Scope/Getcard: exchange-file providers whose requests also
// carry the application's identification and capabilities (7xx fields) and
// whose responses split the receipt by copy and say themselves whether the
// transaction must be confirmed. Scope/Getcard is the same family with a
// smaller set of capabilities and no network lookup.

#include "counter/tef/TRURoTEFDClass.h"

class TRURoTEFDRespPayGo : public TRURoTEFDRespTXT
{
public:
    // After the generic decoding: which copies to print (737), the store
    // copy (714/715), the customer copy full or reduced (712/713, 710/711),
    // card type (731), financing (732) and the confirmation (729).
    void ConteudoToProperty() override;
    void ProcessarLinhaAdicional(TRURoTEFLinha *Linha) override;

protected:
    // 707, 708, 709 and 727; false for any other line.
    bool linhaDeValores(TRURoTEFLinha *Linha);
};

class TRURoTEFDRespScopeGetcard : public TRURoTEFDRespPayGo
{
public:
    // Only the amounts; the network and card lines are not read.
    void ProcessarLinhaAdicional(TRURoTEFLinha *Linha) override;
};

// What both back-ends share; each gives its capabilities and its
// automation version.
class TRURoTEFDPayGoFamilia : public TRURoTEFDClassTXT
{
public:
    explicit TRURoTEFDPayGoFamilia(TRURoTEFD *AOwner);

    bool SuportaViasDiferenciadas = true;

    void AdicionarIdentificacao() override;
    void FinalizarRequisicao() override;
    // A response that needs no confirmation gets no backup copy.
    void ProcessarResposta() override;

    // Field 706-000 from the component's settings.
    virtual int Capacidades() const = 0;

protected:
    virtual QString VersaoAutomacao() const = 0;  // 733-000
    virtual bool EnviaVersaoModulo() const = 0;   // 725-000 on CRT, ADM, CNC
    // 4, plus 1 with withdrawal, 2 with discount, 8 with separate copies and
    // then 16 more with the reduced customer copy.
    int capacidadesSemPagamentoAutomatico() const;
    // With automatic payment: one value when only withdrawal is supported,
    // another when only discount is, a third otherwise.
    int capacidadesComPagamentoAutomatico(int soSaque, int soDesconto, int outros) const;
};

class TRURoTEFDPayGo : public TRURoTEFDPayGoFamilia
{
public:
    explicit TRURoTEFDPayGo(TRURoTEFD *AOwner);

    bool SuportaReajusteValor = false;
    bool SuportaNSUEstendido = true;

    // Works on the Dial files when its own request folder is missing and
    // the Dial one is there (and its request file was left at the default).
    void Inicializar() override;
    int Capacidades() const override;

protected:
    QString VersaoAutomacao() const override { return QStringLiteral("225"); }
    bool EnviaVersaoModulo() const override { return true; }
};

class TRURoTEFDDialScopeGetcard : public TRURoTEFDPayGoFamilia
{
public:
    explicit TRURoTEFDDialScopeGetcard(TRURoTEFD *AOwner);
    int Capacidades() const override;

protected:
    QString VersaoAutomacao() const override { return QStringLiteral("210"); }
    bool EnviaVersaoModulo() const override { return false; }
};
