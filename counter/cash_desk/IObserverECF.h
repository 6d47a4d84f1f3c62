#pragma once
// What the fiscal-printer and TEF data module asks of the form it serves
// (the counter receipt): log lines, the paper-roll view, messages, the
// printer's state changes and the enabling of the form while the TEF client
// holds the keyboard.

#include "ecf/base/RegistrosECF.h"

#include <QString>

class IObserverECF
{
public:
    virtual ~IObserverECF() = default;
    virtual void AtualizarBobina() = 0;
    virtual int Mensagem(const QString &Texto, int Flags, int Codigo) = 0;
    virtual void AdicionarLogTEF(const QString &Texto) = 0;
    virtual void HabilitarTela(bool Habilita) = 0;
    virtual void MudouEstado(TRURoECFEstado Anterior, TRURoECFEstado Atual) = 0;
    virtual void TrazerParaFrente() = 0;
};
