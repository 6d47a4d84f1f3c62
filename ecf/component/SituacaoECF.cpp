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

// Whether the count of cancelled coupons grew between the two readings;
// none when it cannot say: either reading lacks it, it went back, or a
// reduction Z may lie between them, since a count kept since the last Z
// restarts there and may come back to where it was. A Z takes a number of
// its own: with `outrosDocumentos` false the caller knows that no document
// but the one in question was printed between the readings; otherwise the
// count of reductions must be known on both sides and the same.
std::optional<bool> cancelouDesde(const SituacaoECF &antes, const SituacaoECF &agora, bool outrosDocumentos)
{
    if (antes.cancelamentos.isEmpty() || agora.cancelamentos.isEmpty())
        return std::nullopt;
    if (outrosDocumentos
        && (antes.reducoes.isEmpty() || agora.reducoes.isEmpty() || !MesmoNumeroECF(antes.reducoes, agora.reducoes)))
        return std::nullopt;
    const std::optional<qint64> x = numeroECF(antes.cancelamentos), y = numeroECF(agora.cancelamentos);
    if (x && y)
        return *y < *x ? std::nullopt : std::optional<bool>(*y > *x);
    return antes.cancelamentos != agora.cancelamentos;
}

// Why the count of cancelled coupons cannot say what became of `cupom`.
QString semContagem(const SituacaoECF &antes, const SituacaoECF &agora, const QString &cupom)
{
    if (antes.cancelamentos.isEmpty() || agora.cancelamentos.isEmpty())
        return QStringLiteral("A impressora não informa os cupons cancelados: confira na impressora se o cupom %1 "
                              "foi emitido ou cancelado.")
            .arg(cupom);
    return QStringLiteral("A contagem de cupons cancelados da impressora pode ter recomeçado (uma redução Z) desde o "
                          "cupom %1: confira na impressora se ele foi emitido ou cancelado.")
        .arg(cupom);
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

// The number a coupon opened right after `antes` takes: the next one, with
// the printer's own width.
QString proximoNumero(const QString &antes)
{
    const std::optional<qint64> n = numeroECF(antes);
    if (!n)
        return QString();
    return QString::number(*n + 1).rightJustified(antes.trimmed().length(), u'0');
}

// Where the printer's last document stands against the coupon's number:
// -1 before it, 0 the coupon itself, 1 past it; none when they are not
// numbers that compare.
std::optional<int> posicao(const QString &ultimo, const QString &cupom)
{
    const std::optional<qint64> u = numeroECF(ultimo), c = numeroECF(cupom);
    if (u && c)
        return *u < *c ? -1 : *u > *c ? 1 : 0;
    if (MesmoNumeroECF(ultimo, cupom))
        return 0;
    return std::nullopt;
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
    // A printer that answered the two readings above and refuses these
    // keeps no such counter.
    try {
        s.cancelamentos = ecf.NumCFC().trimmed();
    } catch (const std::exception &) {
        s.cancelamentos.clear();
    }
    if (!s.cancelamentos.isEmpty()) {
        try {
            s.reducoes = ecf.NumCRZ().trimmed();
        } catch (const std::exception &) {
            s.reducoes.clear();
        }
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
    if (s.numCupom.isEmpty()) {
        r.erro = QStringLiteral("A impressora não informou o número do seu último documento.");
        return r;
    }
    // Nothing printed since: the coupon never came to be, or was cancelled
    // while open without taking a number.
    if (MesmoNumeroECF(s.numCupom, cupom.antes.numCupom)) {
        r.desfecho = DesfechoCupom::NaoEmitido;
        return r;
    }
    // Only a coupon whose payment was sent can have been closed; a free
    // printer before that holds none (a printer that cancels the open coupon
    // when it comes back from a power loss, say).
    if (!cupom.pagamento && !cupom.etapaIncerta) {
        r.desfecho = DesfechoCupom::NaoEmitido;
        return r;
    }
    // The coupon's number: the one the printer gave once it was open, else
    // (not read, or a printer that answers its last closed document while a
    // coupon is open) the one after the printer's last before it.
    QString numero = cupom.numero;
    if (numero.isEmpty() || MesmoNumeroECF(numero, cupom.antes.numCupom))
        numero = proximoNumero(cupom.antes.numCupom);
    if (numero.isEmpty())
        numero = s.numCupom;
    r.numero = numero;
    const std::optional<int> onde = posicao(s.numCupom, numero);
    // A coupon cancelled while open leaves the printer free at its number
    // just as a closed one does: only the count of cancelled coupons tells
    // them apart, and a printer that keeps none cannot say. Past the coupon
    // (a reading, a reduction Z, another document printed since) the count
    // says so only with no reduction Z between.
    const std::optional<bool> cancelou = cancelouDesde(cupom.antes, s, onde != 0);
    // A coupon cancelled at the coupon's number: this one, or (when it never
    // opened) the one before it, whose cancellation took the number; either
    // way none of this coupon stands.
    if (onde == 0 && cancelou && *cancelou) {
        r.desfecho = DesfechoCupom::NaoEmitido;
        r.numero.clear();
        return r;
    }
    // A stage that may lag behind the printer says nothing more: the
    // document at the coupon's number, or past it, may be another one, the
    // coupon never having opened.
    if (cancelou && !*cancelou && onde && *onde >= 0 && !cupom.etapaIncerta) {
        r.desfecho = DesfechoCupom::Fechado;
        return r;
    }
    if (!cancelou)
        r.erro = semContagem(cupom.antes, s, numero);
    else if (cupom.etapaIncerta)
        r.erro = QStringLiteral("Não se sabe se o cupom %1 chegou ao pagamento, e a impressora imprimiu documentos "
                                "depois do último antes dele: confira na impressora se ele foi emitido ou cancelado.")
                     .arg(numero);
    else if (onde == 1)
        r.erro = QStringLiteral("A impressora cancelou um cupom e imprimiu outros documentos depois do cupom %1: "
                                "confira na impressora se ele foi emitido ou cancelado.")
                     .arg(numero);
    else
        r.erro = QStringLiteral("O último documento da impressora é o %1, não o cupom %2: confira na impressora se "
                                "o cupom foi emitido ou cancelado.")
                     .arg(s.numCupom, numero);
    return r;
}

namespace {

// `logoAposComando`: asked right after the cancel command, when nothing
// else can have moved the printer's number; there, where its count says
// nothing, the number moved by the cancellation decides.
ApuracaoCancelamento apuraCancelamento(TRURoECF &ecf, const SituacaoECF &antes, const QString &cupom,
                                       bool logoAposComando)
{
    ApuracaoCancelamento r;
    const std::optional<SituacaoECF> s = pergunta(ecf, QStringLiteral("se o cupom foi cancelado"), &r.erro);
    if (!s)
        return r;
    // A coupon still open was not cancelled, whatever the counters say.
    if (CupomAbertoECF(s->estado)) {
        r.desfecho = DesfechoCancelamento::NaoCancelado;
        return r;
    }
    const std::optional<bool> cancelou =
        cancelouDesde(antes, *s, !MesmoNumeroECF(s->numCupom, antes.numCupom));
    if (cancelou) {
        r.desfecho = *cancelou ? DesfechoCancelamento::Cancelado : DesfechoCancelamento::NaoCancelado;
        return r;
    }
    if (logoAposComando) {
        r.desfecho = MesmoNumeroECF(s->numCupom, antes.numCupom) ? DesfechoCancelamento::NaoCancelado
                                                                 : DesfechoCancelamento::Cancelado;
        return r;
    }
    r.perguntar = true;
    r.erro = semContagem(antes, *s, cupom);
    return r;
}

} // namespace

ApuracaoCancelamento ApuraCancelamento(TRURoECF &ecf, const SituacaoECF &antes, const QString &cupom)
{
    return apuraCancelamento(ecf, antes, cupom, false);
}

DesfechoCancelamento CancelaCupomECF(TRURoECF &ecf, const SituacaoECF &antes, QString *erro)
{
    QString erroComando;
    try {
        ecf.CancelaCupom();
    } catch (const std::exception &e) {
        erroComando = MensagemDeECF(e);
    }
    const ApuracaoCancelamento a = apuraCancelamento(ecf, antes, antes.numCupom, true);
    if (erro)
        *erro = QStringList({erroComando, a.erro}).filter(QRegularExpression(QStringLiteral("."))).join(u'\n');
    return a.desfecho;
}

} // namespace kv
