#include "ecf/component/SituacaoECF.h"

#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"

#include <QRegularExpression>
#include <QStringList>

#include <exception>
#include <optional>

namespace kv {

namespace {

std::optional<qint64> numeroECF(const QString &texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Whether the count of cancelled coupons grew; none when either reading
// lacks it, or when it went back (a printer that counts since its last
// reduction Z and made one meanwhile).
std::optional<bool> cancelouDesde(const SituacaoECF &antes, const SituacaoECF &agora)
{
    if (antes.cancelamentos.isEmpty() || agora.cancelamentos.isEmpty())
        return std::nullopt;
    const std::optional<qint64> x = numeroECF(antes.cancelamentos), y = numeroECF(agora.cancelamentos);
    if (x && y)
        return *y < *x ? std::nullopt : std::optional<bool>(*y > *x);
    return antes.cancelamentos != agora.cancelamentos;
}

bool estadoConhecido(TRURoECFEstado e)
{
    return e != estNaoInicializada && e != estDesconhecido;
}

// The printer's situation; none when it does not answer, `erro` then
// saying what it did not tell.
std::optional<SituacaoECF> pergunta(TRURoECF &ecf, const QString &oQue, QString *erro)
{
    try {
        return LeSituacaoECF(ecf);
    } catch (const std::exception &e) {
        if (erro)
            *erro = QStringLiteral("A impressora não informou %1: ").arg(oQue) + MensagemDeECF(e);
        return std::nullopt;
    }
}

} // namespace

bool MesmoNumeroECF(const QString &a, const QString &b)
{
    const std::optional<qint64> x = numeroECF(a), y = numeroECF(b);
    return x && y ? *x == *y : a.trimmed() == b.trimmed();
}

SituacaoECF LeSituacaoECF(TRURoECF &ecf)
{
    SituacaoECF s;
    s.estado = ecf.Estado();
    s.numCupom = ecf.NumCupom().trimmed();
    // A printer that answered the two readings above and refuses this one
    // keeps no such counter.
    try {
        s.cancelamentos = ecf.NumCFC().trimmed();
    } catch (const std::exception &) {
        s.cancelamentos.clear();
    }
    return s;
}

ApuracaoCupom ApuraCupom(TRURoECF &ecf, const CupomEmCurso &cupom)
{
    ApuracaoCupom r;
    const std::optional<SituacaoECF> lida = pergunta(ecf, QStringLiteral("o que fez"), &r.erro);
    if (!lida)
        return r;
    const SituacaoECF &s = *lida;
    if (CupomAbertoECF(s.estado)) {
        QString erroCancelamento;
        try {
            ecf.CancelaCupom();
        } catch (const std::exception &e) {
            erroCancelamento = MensagemDeECF(e);
        }
        // The cancellation's own answer may be the one lost: a printer free
        // again holds no open coupon, whatever its counters did.
        const std::optional<SituacaoECF> depois =
            pergunta(ecf, QStringLiteral("se o cupom aberto foi cancelado"), &r.erro);
        if (!depois)
            return r;
        if (CupomAbertoECF(depois->estado)) {
            r.erro = QStringLiteral("O cupom aberto na impressora não foi cancelado")
                     + (erroCancelamento.isEmpty() ? QString() : QStringLiteral(": ") + erroCancelamento);
            return r;
        }
        r.desfecho = DesfechoCupom::NaoEmitido;
        return r;
    }
    if (!estadoConhecido(s.estado)) {
        r.erro = QStringLiteral("A impressora não informou seu estado.");
        return r;
    }
    // Only a coupon that reached its payment can have been closed; a free
    // printer before that holds none (a printer that cancels the open coupon
    // when it comes back from a power loss, say).
    const bool andou = !s.numCupom.isEmpty() && !MesmoNumeroECF(s.numCupom, cupom.antes.numCupom);
    const bool ehEste = cupom.numero.isEmpty() || MesmoNumeroECF(cupom.numero, cupom.antes.numCupom)
                        || MesmoNumeroECF(s.numCupom, cupom.numero);
    if (!cupom.pagamento || !andou || !ehEste) {
        r.desfecho = DesfechoCupom::NaoEmitido;
        return r;
    }
    // A coupon cancelled while open leaves the printer free at the coupon's
    // number just as a closed one does: only the count of cancelled coupons
    // tells them apart, and a printer that keeps none cannot say.
    const std::optional<bool> cancelou = cancelouDesde(cupom.antes, s);
    if (!cancelou) {
        r.erro = QStringLiteral("A impressora não informa os cupons cancelados: confira na impressora se o cupom %1 "
                                "foi emitido ou cancelado.")
                     .arg(s.numCupom);
        r.numero = s.numCupom;
        return r;
    }
    if (*cancelou) {
        r.desfecho = DesfechoCupom::NaoEmitido;
    } else {
        r.desfecho = DesfechoCupom::Fechado;
        r.numero = s.numCupom;
    }
    return r;
}

DesfechoCancelamento ApuraCancelamento(TRURoECF &ecf, const SituacaoECF &antes, QString *erro)
{
    const std::optional<SituacaoECF> s = pergunta(ecf, QStringLiteral("se o cupom foi cancelado"), erro);
    if (!s)
        return DesfechoCancelamento::Desconhecido;
    // A coupon still open was not cancelled, whatever the counters say.
    if (CupomAbertoECF(s->estado))
        return DesfechoCancelamento::NaoCancelado;
    const std::optional<bool> cancelou = cancelouDesde(antes, *s);
    if (cancelou)
        return *cancelou ? DesfechoCancelamento::Cancelado : DesfechoCancelamento::NaoCancelado;
    return MesmoNumeroECF(s->numCupom, antes.numCupom) ? DesfechoCancelamento::NaoCancelado
                                                       : DesfechoCancelamento::Cancelado;
}

DesfechoCancelamento CancelaCupomECF(TRURoECF &ecf, const SituacaoECF &antes, QString *erro)
{
    QString erroComando, erroPergunta;
    try {
        ecf.CancelaCupom();
    } catch (const std::exception &e) {
        erroComando = MensagemDeECF(e);
    }
    const DesfechoCancelamento d = ApuraCancelamento(ecf, antes, &erroPergunta);
    if (erro)
        *erro = QStringList({erroComando, erroPergunta}).filter(QRegularExpression(QStringLiteral("."))).join(u'\n');
    return d;
}

} // namespace kv
