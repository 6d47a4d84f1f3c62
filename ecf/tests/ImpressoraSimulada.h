#pragma once
// A fiscal printer that keeps what it printed, over the recording driver
// (whose state table, when a test fills it, this printer's own rules
// override):
// its document numbers (COO), its count of cancelled coupons (kept, when
// the test says so, since the last reduction Z, as some printers do) and
// of reductions Z, the open
// coupon's subtotal by its own rule (item totals rounded, or truncated)
// and the amount paid, and the list of its documents, so that a test asks
// which coupons stand. It refuses steps out of order as a printer does (a
// coupon opened over another, a payment before the subtotal, a close that
// is not paid in full, the cancellation of a document that is no coupon,
// an X reading with a coupon open); its reduction Z cancels a coupon left
// open first.
//
// A lost answer: `PerdeResposta` names an operation (or a reading) whose
// n-th call does its work and then raises a time-out, as when the answer
// never reaches the program; with `SilenciaAposPerda` the printer then
// answers nothing at all until `Religa`. A command that never reaches it:
// `SilenciaAntes` names an operation before which the printer goes silent,
// doing nothing of it.

#include "ecf/tests/ApoioComponente.h"

#include <QVector>

namespace kv::test {

class ImpressoraSimulada : public DriverGravador
{
public:
    struct Documento {
        int coo = 0;
        bool cupom = false;  // a fiscal coupon (else another document: a cancellation, a reading)
        bool fechado = false;
        bool cancelado = false;
        kv::Decimal total;
    };

    explicit ImpressoraSimulada(TRURoComponent *dono)
        : DriverGravador(dono)
    {
    }

    // The printer's counters and rule.
    int coo = 1000;
    int cfc = 0;
    int crz = 0;
    bool trunca = false;
    bool CanceladosDesdeReducao = false;  // its count of cancelled coupons restarts at each Z
    // The lost answer.
    QString PerdeResposta;
    int PerdeNaVez = 1;
    bool SilenciaAposPerda = false;
    QString SilenciaAntes;
    bool silenciosa = false;
    bool SemContadorCancelados = false;  // keeps no count of cancelled coupons

    QVector<Documento> documentos;

    void Religa() { silenciosa = false; }
    // The coupons that stand: closed and not cancelled.
    QVector<Documento> CuponsValidos() const
    {
        QVector<Documento> r;
        for (const Documento &d : documentos)
            if (d.cupom && d.fechado && !d.cancelado)
                r << d;
        return r;
    }
    kv::Decimal SubtotalCupom() const { return subtotal; }

    // Payment forms programmed on it stay in its table.
    QStringList FormasProgramadas;
    void CarregaFormasPagamento() override
    {
        DriverGravador::CarregaFormasPagamento();
        acrescentaFormas(FormasProgramadas);
    }
    void ProgramaFormaPagamento(QString &descricao, bool vinculado, const QString &posicao) override
    {
        mudo();
        DriverGravador::ProgramaFormaPagamento(descricao, vinculado, posicao);
        FormasProgramadas << descricao;
        CarregaFormasPagamento();
    }

    bool Arredonda() override { return !trunca; }
    TRURoECFEstado Estado() override
    {
        mudo();
        const TRURoECFEstado e = DriverGravador::Estado();
        perde(QStringLiteral("Estado"));
        return e;
    }
    QString NumCupom() override
    {
        mudo();
        perde(QStringLiteral("NumCupom"));
        return QStringLiteral("%1").arg(coo, 6, 10, QLatin1Char('0'));
    }
    QString NumCFC() override
    {
        mudo();
        // A protocol without the counter answers nothing.
        if (SemContadorCancelados)
            return QString();
        return QStringLiteral("%1").arg(cfc, 4, 10, QLatin1Char('0'));
    }
    QString NumCRZ() override
    {
        mudo();
        return QStringLiteral("%1").arg(crz, 4, 10, QLatin1Char('0'));
    }
    kv::Decimal Subtotal() override
    {
        mudo();
        return subtotal;
    }
    kv::Decimal TotalPago() override
    {
        mudo();
        return totalPago;
    }

    void AbreCupom() override
    {
        mudo();
        if (estado != estLivre)
            throw ERURoECFErro(QStringLiteral("Cupom Fiscal aberto"));
        DriverGravador::AbreCupom();
        ++coo;
        documentos.push_back({coo, true, false, false, kv::Decimal()});
        estado = estVenda;
        subtotal = kv::Decimal();
        totalPago = kv::Decimal();
        perde(QStringLiteral("AbreCupom"));
    }
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota, const kv::Decimal &qtd,
                   const kv::Decimal &vu, const kv::Decimal &vda, const QString &unidade, const QString &tipo,
                   const QString &da, int departamento) override
    {
        mudo();
        if (estado != estVenda)
            throw ERURoECFErro(QStringLiteral("Cupom Fiscal não está aberto"));
        DriverGravador::VendeItem(codigo, descricao, aliquota, qtd, vu, vda, unidade, tipo, da, departamento);
        const kv::Decimal bruto = qtd.multiply(vu);
        const kv::Decimal total = trunca ? bruto.truncate(2) : bruto.round(2, kv::Rounding::HalfEven);
        kv::Decimal ajuste = tipo.startsWith(u'$')
                                 ? vda
                                 : total.multiply(vda).divide(kv::Decimal(100)).round(2, kv::Rounding::HalfEven);
        if (da.startsWith(u'D'))
            ajuste = -ajuste;
        subtotal += total + ajuste;
        perde(QStringLiteral("VendeItem"));
    }
    void SubtotalizaCupom(const kv::Decimal &da, const QString &msg) override
    {
        mudo();
        if (estado != estVenda)
            throw ERURoECFErro(QStringLiteral("Cupom Fiscal não está em venda"));
        DriverGravador::SubtotalizaCupom(da, msg);
        subtotal += da;
        estado = estPagamento;
        perde(QStringLiteral("SubtotalizaCupom"));
    }
    void EfetuaPagamento(const QString &cod, const kv::Decimal &valor, const QString &obs, bool vinc, int meio) override
    {
        mudo();
        if (estado != estPagamento)
            throw ERURoECFErro(QStringLiteral("Cupom Fiscal não está em pagamento"));
        DriverGravador::EfetuaPagamento(cod, valor, obs, vinc, meio);
        perde(QStringLiteral("EfetuaPagamento"));
    }
    void FechaCupom(const QString &obs, int bmp) override
    {
        chega(QStringLiteral("FechaCupom"));
        if (estado != estPagamento || totalPago < subtotal)
            throw ERURoECFErro(QStringLiteral("Pagamento não efetuado"));
        DriverGravador::FechaCupom(obs, bmp);
        documentos.last().fechado = true;
        documentos.last().total = subtotal;
        estado = estLivre;
        perde(QStringLiteral("FechaCupom"));
    }
    void CancelaCupom(int coo_) override
    {
        chega(QStringLiteral("CancelaCupom"));
        const bool aberto = estado == estVenda || estado == estPagamento;
        DriverGravador::CancelaCupom(coo_);
        if (aberto) {
            // The open coupon ends cancelled, under its own number.
            documentos.last().cancelado = true;
        } else {
            if (documentos.isEmpty() || !documentos.last().cupom || !documentos.last().fechado
                || documentos.last().cancelado)
                throw ERURoECFErro(QStringLiteral("Último documento não é um Cupom Fiscal"));
            documentos.last().cancelado = true;
            ++coo;
            documentos.push_back({coo, false, true, false, documentos.last().total});
        }
        ++cfc;
        estado = estLivre;
        perde(QStringLiteral("CancelaCupom"));
    }
    void LeituraX() override
    {
        mudo();
        if (estado != estLivre)
            throw ERURoECFErro(QStringLiteral("Cupom Fiscal aberto"));
        DriverGravador::LeituraX();
        ++coo;
        documentos.push_back({coo, false, true, false, kv::Decimal()});
        perde(QStringLiteral("LeituraX"));
    }
    void ReducaoZ(const QDateTime &quando) override
    {
        mudo();
        if (estado == estVenda || estado == estPagamento) {
            documentos.last().cancelado = true;
            ++cfc;
            estado = estLivre;
        }
        DriverGravador::ReducaoZ(quando);
        ++coo;
        ++crz;
        if (CanceladosDesdeReducao)
            cfc = 0;
        documentos.push_back({coo, false, true, false, kv::Decimal()});
        perde(QStringLiteral("ReducaoZ"));
    }

private:
    void mudo() const
    {
        if (silenciosa)
            throw ERURoECFTimeOut(QStringLiteral("Impressora não responde"));
    }
    void chega(const QString &operacao)
    {
        mudo();
        if (operacao != SilenciaAntes)
            return;
        SilenciaAntes.clear();
        silenciosa = true;
        mudo();
    }
    void perde(const QString &operacao)
    {
        if (operacao != PerdeResposta || --PerdeNaVez > 0)
            return;
        PerdeResposta.clear();
        silenciosa = SilenciaAposPerda;
        throw ERURoECFTimeOut(QStringLiteral("Impressora não responde"));
    }
};

} // namespace kv::test
