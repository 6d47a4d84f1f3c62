#include "ecf/component/SituacaoECF.h"

#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"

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
// lacks it.
std::optional<bool> cancelouDesde(const SituacaoECF &antes, const SituacaoECF &agora)
{
    if (antes.cancelamentos.isEmpty() || agora.cancelamentos.isEmpty())
        return std::nullopt;
    const std::optional<qint64> x = numeroECF(antes.cancelamentos), y = numeroECF(agora.cancelamentos);
    if (x && y)
        return *y > *x;
    return antes.cancelamentos != agora.cancelamentos;
}

bool estadoConhecido(TRURoECFEstado e)
{
    return e != estNaoInicializada && e != estDesconhecido;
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
    SituacaoECF s;
    try {
        s = LeSituacaoECF(ecf);
    } catch (const std::exception &e) {
        r.erro = QStringLiteral("A impressora não informou o que fez: ") + MensagemDeECF(e);
        return r;
    }
    if (CupomAbertoECF(s.estado)) {
        QString erroCancelamento;
        try {
            ecf.CancelaCupom();
        } catch (const std::exception &e) {
            erroCancelamento = MensagemDeECF(e);
        }
        // The cancellation's own answer may be the one lost: the printer says.
        try {
            s = LeSituacaoECF(ecf);
        } catch (const std::exception &e) {
            r.erro = QStringLiteral("A impressora não informou se o cupom aberto foi cancelado: ") + MensagemDeECF(e);
            return r;
        }
        if (CupomAbertoECF(s.estado)) {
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
    if (cupom.pagamento && andou && ehEste && !cancelouDesde(cupom.antes, s).value_or(false)) {
        r.desfecho = DesfechoCupom::Fechado;
        r.numero = s.numCupom;
    } else {
        r.desfecho = DesfechoCupom::NaoEmitido;
    }
    return r;
}

DesfechoCancelamento ApuraCancelamento(TRURoECF &ecf, const SituacaoECF &antes, QString *erro)
{
    SituacaoECF s;
    try {
        s = LeSituacaoECF(ecf);
    } catch (const std::exception &e) {
        if (erro)
            *erro = QStringLiteral("A impressora não informou se o cupom foi cancelado: ") + MensagemDeECF(e);
        return DesfechoCancelamento::Desconhecido;
    }
    const std::optional<bool> cancelou = cancelouDesde(antes, s);
    if (cancelou)
        return *cancelou ? DesfechoCancelamento::Cancelado : DesfechoCancelamento::NaoCancelado;
    return MesmoNumeroECF(s.numCupom, antes.numCupom) ? DesfechoCancelamento::NaoCancelado
                                                   : DesfechoCancelamento::Cancelado;
}

} // namespace kv
