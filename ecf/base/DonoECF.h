#pragma once
// The owners of a printer driver. A driver is created by the fiscal-printer
// component (which hands it its serial device) or by a software fiscal
// printer (no device); any other owner is refused. The driver base reaches
// the component's operations through TRURoECFComponente, so that the
// component's checks, log text and events apply to what the defaults do;
// each default forwards to the driver until the component overrides it.

#include "platform/db/Decimal.h"
#include "platform/util/TRURoComponent.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class TRURoDevice;
class TRURoECFClass;
class TRURoECFComponente;

class TRURoECFDono : public TRURoComponent
{
public:
    enum TipoDono {
        donoECF,         // the component: the driver uses its device
        donoECFVirtual,  // a software fiscal printer: no device
    };

    using TRURoComponent::TRURoComponent;
    virtual TipoDono Tipo() const = 0;
    // The serial device of the component; none for a software printer.
    virtual TRURoDevice *Device() const { return nullptr; }
    // The component the driver's defaults call: the owner itself, or the
    // component a software printer is linked to (none while unlinked).
    virtual TRURoECFComponente *Componente() const = 0;
};

class TRURoECFComponente : public TRURoECFDono
{
public:
    using TRURoECFDono::TRURoECFDono;
    TipoDono Tipo() const override { return donoECF; }
    TRURoECFComponente *Componente() const override { return const_cast<TRURoECFComponente *>(this); }

    // The driver the component works through.
    virtual TRURoECFClass *ECF() const = 0;

    // Colour and font of the driver's wait form.
    virtual QColor FormMsgColor() const { return QColor(0x33, 0x99, 0xFF); }
    virtual QFont FormMsgFonte() const { return QFont(); }

    // A reading through the component (which names it in the log first);
    // `leitura` calls the driver's reader.
    virtual void Leitura(const QString &nome, const std::function<void()> &leitura)
    {
        (void)nome;
        leitura();
    }

    // The component's operations the driver defaults call.
    virtual void CarregaAliquotas();
    virtual void LerTotaisAliquota();
    virtual void CarregaTotalizadoresNaoTributados();
    virtual void CarregaFormasPagamento();
    virtual void LerTotaisFormaPagamento();
    virtual void CarregaRelatoriosGerenciais();
    virtual void CarregaComprovantesNaoFiscais();
    virtual void LerTotaisComprovanteNaoFiscal();
    virtual void CarregaUnidadesMedida();
    virtual void LinhaRelatorioGerencial(const QString &linha, int indiceBMP);
    virtual void LinhaCupomVinculado(const QString &linha);
    virtual void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                                    const kv::Decimal &valor);
    virtual void PulaLinhas(int numLinhas);
    virtual void CortaPapel(bool corteParcial);
    virtual void FechaRelatorio();
    virtual void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco);
    virtual void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs);
    virtual void SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape);
    virtual void EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                          bool imprimeVinculado);
    virtual void FechaNaoFiscal(const QString &observacao, int indiceBMP);
    virtual void CancelaNaoFiscal();
};
