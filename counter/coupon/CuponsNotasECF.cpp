#include "counter/coupon/CuponsNotasECF.h"

#include "core/Documentos.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "counter/coupon/CancelamentoECF.h"
#include "counter/coupon/ECFVirtualEstacao.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/CupomNota.h"
#include "ecf/component/FormaPagamentoCobranca.h"
#include "ecf/component/SituacaoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "logistics/loading/MontagemSql.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVector>
#include <QVariantList>

#include <iterator>

namespace kv {

namespace {

// The columns listed and grouped by (everything but the sums).
const char *const kColunasNota =
    "nfcod, nfnum, nfempparcod, nfserie, nfparcod, nfsta, nfdtemi, nfdtsai, nfcadhorario, nfopnfcod, opnfdes, "
    "opnftopnfcod, nfvl, nfvlpro, nftipofrete, nfpesobruto, nfpesoliq, nfvol, nfcadusuparcod, nfobs, parierg, "
    "parcnpjcpf, parfan, pardes, tccod, tcdes, plpgcod, plpgdes, nfcarcod, nfpvcod, nfpccod, nfmotparcod, "
    "pvnomecliente, pvcod";

MontagemSql filtroCupons(const FiltroCuponsNotas &f)
{
    MontagemSql s;
    s.texto = QStringLiteral(
                  "select cast('X' as varchar(1)) as check, %1, sum(nfibcicms) as bcicms, sum(nfvlicms) as vlicms, "
                  "sum(nfbcicmsst) as bcicmsst, sum(nfvlicmsst) as vlicmsst, sum(nfivlfrete) as frete, "
                  "sum(nfvlseguro) as seguro, sum(nfivloutrasdesp) as outrasdesp, sum(nfivlipi) as vlipi, "
                  "sum(nfivlisento) as isento, sum(nfivloutros) as outros, sum(nfvldesc) as desc, "
                  "(select pardes from par where parcod = nfmotparcod) as motpardes, "
                  "case when pvecfcpf is null then parcnpjcpf else pvecfcpf end as pvecfcpf "
                  "from nf join nfi on nfinfcod = nfcod "
                  // The invoicing run records the order on the items, not on
                  // the invoice.
                  "join pv on pvempparcod = nfempparcod and pvcod = coalesce(nfpvcod, "
                  "(select max(x.nfippcod) from nfi x where x.nfinfcod = nfcod)) "
                  "join nfecf on nfecfnfcod = nfcod and nfecfcupom is null "
                  "join opnf on nfopnfcod = opnfcod and opnftopnfcod <> 'AJ' and opnfnat in ('S') and nfserie = 'ECF' "
                  "join par on parcod = nfparcod "
                  "left join tc on tccod = nftccod left join plpg on plpgcod = nfplpgcod ")
                  .arg(QLatin1String(kColunasNota));
    s.com(QStringLiteral("where nfempparcod = ?"), f.empresa);
    s.texto += QStringLiteral(" and nfsta<>'EX'");
    s.codigo(QStringLiteral(" and nfparcod = ?"), f.parceiro);
    if (!f.qualquerData) {
        static const char *const colunas[] = {"nfcadhorario", "nfdtemi", "nfdtsai"};
        const int tipo = f.tipoData >= 0 && f.tipoData < int(std::size(colunas)) ? f.tipoData : 0;
        s.periodo(QLatin1String(colunas[tipo]), f.de, f.ate);
    }
    s.faixaValor(QStringLiteral("nfvl"), f.tipoValor, f.valor1, f.valor2, true);
    s.codigo(QStringLiteral(" and nfnum = ?"), f.numero);
    // pvecfcpf here is the order's column (an input column wins in GROUP BY).
    s.texto += QStringLiteral(" group by %1, pvecfcpf order by nfcadhorario").arg(QLatin1String(kColunasNota));
    return s;
}

// A step the program asked a printer to take for an invoice's coupon and
// has not recorded yet (nfecfcurso): written in a transaction of its own
// before the printer acts, so that a later attempt, or the program started
// again, asks the printer what it did.
struct EmCurso {
    int nfcod = 0;
    QChar tipo;            // 'C' the coupon printed, 'X' its cancellation
    QString serie;         // the printer's serial
    SituacaoECF antes;     // its last document, cancellations and reductions Z before the step
    QString cupom;         // the coupon's number once known
    QChar etapa = u'A';    // 'A' asked, 'P' payment sent, 'F' the printer done
};

constexpr QChar kCupom = u'C';
constexpr QChar kCancelamento = u'X';

const char *const kColunasCurso = "nfecfcursonfcod, nfecfcursotipo, nfecfcursoserie, nfecfcursocooantes, "
                                  "nfecfcursocfcantes, nfecfcursocrzantes, nfecfcursocupom, nfecfcursoetapa";

QChar primeiraLetra(const QString &texto, QChar padrao)
{
    const QString t = texto.trimmed();
    return t.isEmpty() ? padrao : t.at(0);
}

QVector<EmCurso> lidos(TQuery &q)
{
    QVector<EmCurso> r;
    for (q.First(); !q.Eof(); q.Next()) {
        EmCurso c;
        c.nfcod = q.FieldByName(QStringLiteral("nfecfcursonfcod"))->AsInteger();
        c.tipo = primeiraLetra(q.FieldByName(QStringLiteral("nfecfcursotipo"))->AsString(), kCupom);
        c.serie = q.FieldByName(QStringLiteral("nfecfcursoserie"))->AsString();
        c.antes.numCupom = q.FieldByName(QStringLiteral("nfecfcursocooantes"))->AsString().trimmed();
        c.antes.cancelamentos = q.FieldByName(QStringLiteral("nfecfcursocfcantes"))->AsString().trimmed();
        c.antes.reducoes = q.FieldByName(QStringLiteral("nfecfcursocrzantes"))->AsString().trimmed();
        c.cupom = q.FieldByName(QStringLiteral("nfecfcursocupom"))->AsString().trimmed();
        c.etapa = primeiraLetra(q.FieldByName(QStringLiteral("nfecfcursoetapa"))->AsString(), u'A');
        r << c;
    }
    return r;
}

std::optional<EmCurso> emCurso(int nfcod, QChar tipo)
{
    const auto q = AbreConsulta(QStringLiteral("select %1 from nfecfcurso where nfecfcursonfcod = :0 and "
                                               "nfecfcursotipo = :1")
                                    .arg(QLatin1String(kColunasCurso)),
                                QVariantList{nfcod, QString(tipo)});
    const QVector<EmCurso> r = lidos(*q);
    return r.isEmpty() ? std::nullopt : std::optional<EmCurso>(r.first());
}

// The steps of a kind left on one printer, oldest invoice first.
QVector<EmCurso> emCursoNaImpressora(const QString &serie, QChar tipo)
{
    const auto q = AbreConsulta(QStringLiteral("select %1 from nfecfcurso where nfecfcursoserie = :0 and "
                                               "nfecfcursotipo = :1 order by nfecfcursonfcod")
                                    .arg(QLatin1String(kColunasCurso)),
                                QVariantList{serie, QString(tipo)});
    return lidos(*q);
}

void insereCurso(const EmCurso &c)
{
    ExecutaComValores(QStringLiteral("insert into nfecfcurso (nfecfcursonfcod, nfecfcursotipo, nfecfcursoserie, "
                                     "nfecfcursocooantes, nfecfcursocfcantes, nfecfcursocrzantes, nfecfcursocupom, "
                                     "nfecfcursoetapa) values (:0, :1, :2, :3, :4, :5, :6, :7)"),
                      {c.nfcod, QString(c.tipo), c.serie, c.antes.numCupom, c.antes.cancelamentos, c.antes.reducoes,
                       c.cupom, QString(c.etapa)});
}

void apagaCurso(int nfcod, QChar tipo)
{
    ExecutaComValores(QStringLiteral("delete from nfecfcurso where nfecfcursonfcod = :0 and nfecfcursotipo = :1"),
                      {nfcod, QString(tipo)});
}

// How far the step went, in a transaction of its own (the caller's when
// one is open). A failure is raised: the caller stops before the printer
// goes further than the row says.
void marcaCurso(int nfcod, QChar tipo, QChar etapa, const QString &cupom)
{
    GravaNaTransacao([&] {
        ExecutaComValores(QStringLiteral("update nfecfcurso set nfecfcursoetapa = :0, nfecfcursocupom = "
                                         "coalesce(nullif(:1, ''), nfecfcursocupom) where nfecfcursonfcod = :2 "
                                         "and nfecfcursotipo = :3"),
                          {QString(etapa), cupom, nfcod, QString(tipo)});
    });
}

// A failure is raised: the row stays, and the printer is asked again.
void apagaCursoEmTransacaoPropria(int nfcod, QChar tipo)
{
    GravaNaTransacao([&] { apagaCurso(nfcod, tipo); });
}

QString nomeNotaDe(int nfcod);

// A coupon whose number the printer already gave to another invoice's
// coupon: its memory numbered again from 1 (lost or swapped). Printing the
// invoice again cannot record it, so it is told apart from a coupon whose
// recording merely failed.
class ENumeroCupomRepetido : public Exception
{
public:
    using Exception::Exception;
};

[[noreturn]] void recusaNumeroRepetido(const QString &nota, const QString &numero, const QString &serie,
                                       const QString &outra)
{
    throw ENumeroCupomRepetido(
        QStringLiteral("A impressora %1 emitiu o cupom %2 para a %3, mas o cupom %2 dessa impressora já está registrado "
                       "%4: a impressora recomeçou a numeração dos cupons, porque a sua memória foi perdida ou trocada. "
                       "Este cupom não foi registrado, e imprimir a nota de novo não o registra. Chame o responsável "
                       "pela impressora: a memória dela deve ser restaurada antes de qualquer outro cupom.")
            .arg(serie.trimmed(), numero, nota, outra));
}

void registraCupom(int nfcod, const QString &numero, const QString &serie)
{
    // Named before the update: after a refused statement the transaction
    // answers nothing more.
    const QString nota = nomeNotaDe(nfcod);
    // The invoice that holds the number already, 0 when none does.
    const int outra = RetornaValor(QStringLiteral("select coalesce((select nfecfnfcod from nfecf where nfecfnumserie = :0 "
                                                  "and nfecfcupom = :1 and nfecfnfcod <> :2 limit 1), 0)"),
                                   QVariantList{serie, StrToInt(numero), nfcod})
                          .toInt();
    if (outra != 0)
        recusaNumeroRepetido(nota, numero, serie, QStringLiteral("na ") + nomeNotaDe(outra));
    TQuery grava;
    grava.SetDatabase(TControleTransacao::RetornaDatabase());
    grava.SQL.SetText(QStringLiteral("update nfecf set nfecfcupom =:0, nfecfnumserie =:1, nfecfalthorario =:2 "
                                     "where nfecfnfcod =:3 and nfecfcupom is null"));
    grava.Params[0].SetValue(StrToInt(numero));
    grava.Params[1].SetValue(serie);
    grava.Params[2].SetValue(DataHoraServidor().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
    grava.Params[3].SetValue(nfcod);
    try {
        grava.ExecSQL();
    } catch (const EDBEngineError &e) {
        // Another workstation recorded the number meanwhile: the database's
        // unique index says so, in its own words, to no cashier.
        if (e.SqlState() == QLatin1String("23505"))
            recusaNumeroRepetido(nota, numero, serie, QStringLiteral("em outra nota"));
        throw;
    }
    if (grava.RowsAffected() != 1)
        throw Exception(QStringLiteral("O cupom não foi registrado na nota."));
    apagaCurso(nfcod, kCupom);
}

QString nomeNotaDe(int nfcod)
{
    return NomeNotaCupom(RetornaValor(QStringLiteral("select nfnum from nf where nfcod = :0"), nfcod).toString(),
                         nfcod);
}

// The printer answered but cannot tell what became of a coupon (closed or
// cancelled), or of its cancellation: only the cashier, who has the
// printer's tape, can say. Raised where the printer was asked, inside a
// transaction or not; asked by comRespostasDoCaixa once nothing is locked.
class EPerguntaECF : public Exception
{
public:
    EPerguntaECF(const QString &mensagem, int nfcod, QChar tipo, const QString &numero)
        : Exception(mensagem), nfcod(nfcod), tipo(tipo), numero(numero)
    {
    }
    int nfcod;
    QChar tipo;  // kCupom or kCancelamento
    QString numero;
};

// Asks the cashier, with nothing locked, and records the answer on the
// step; a question dismissed leaves it pending and raises its reason.
void perguntaAoCaixa(const EPerguntaECF &p)
{
    const bool cupom = p.tipo == kCupom;
    const QString pergunta =
        cupom ? QStringLiteral("%1\nO cupom %2 da %3 foi emitido (impresso e fechado) pela impressora?\nSim: o cupom é "
                               "registrado na nota. Não: ele foi cancelado.")
              : QStringLiteral("%1\nO cupom %2 da %3 foi cancelado pela impressora?\nSim: a nota também é cancelada. "
                               "Não: o cupom continua valendo, e a nota também.");
    const int resposta = Mensagem(pergunta.arg(p.message(), p.numero, nomeNotaDe(p.nfcod)), 16);
    if (resposta == mrYes)
        marcaCurso(p.nfcod, p.tipo, u'F', cupom ? p.numero : QString());
    else if (resposta == mrNo)
        apagaCursoEmTransacaoPropria(p.nfcod, p.tipo);
    else
        throw Exception(p.message());
}

// Runs `f`, asking the cashier each question the printer leaves and
// running it again with the answer recorded. Each answer settles one step
// (one per invoice under way on the printer), so the rounds are bounded.
template <typename F>
auto comRespostasDoCaixa(F &&f) -> decltype(f())
{
    for (int tentativa = 0;; ++tentativa) {
        try {
            return f();
        } catch (const EPerguntaECF &p) {
            if (tentativa >= 10)
                throw Exception(p.message());
            perguntaAoCaixa(p);
        }
    }
}

// What the printer did with a coupon left under way: the number of the
// coupon it closed, or empty when none stands (one it left open is
// cancelled). A row at 'A' may lag behind the printer (its payment may
// have gone out): it never proves that no coupon was closed. Raises,
// naming the invoice, while the printer does not say.
QString apuraCupomEmCurso(TRURoECF &ecf, const EmCurso &c)
{
    if (c.etapa == u'F' && !c.cupom.isEmpty())
        return c.cupom;
    CupomEmCurso cupom;
    cupom.antes = c.antes;
    cupom.numero = c.cupom;
    cupom.pagamento = c.etapa != u'A';
    cupom.etapaIncerta = c.etapa == u'A';
    const ApuracaoCupom a = ApuraCupom(ecf, cupom);
    if (a.desfecho == DesfechoCupom::Desconhecido && !a.numero.isEmpty())
        throw EPerguntaECF(a.erro, c.nfcod, kCupom, a.numero);
    if (a.desfecho == DesfechoCupom::Desconhecido)
        throw Exception(QStringLiteral("Não se sabe se o cupom da %1 foi emitido pela impressora %2:\n%3\nQuando a "
                                       "impressora responder, ela será consultada de novo e o cupom que tiver emitido "
                                       "será registrado.")
                            .arg(nomeNotaDe(c.nfcod), c.serie, a.erro));
    return a.desfecho == DesfechoCupom::Fechado ? a.numero : QString();
}

// Whether the printer cancelled the coupon of a cancellation left under
// way (asked once: its answer is kept as etapa 'F'). Where it answers but
// cannot tell, the cashier is asked.
DesfechoCancelamento apuraCancelamentoEmCurso(TRURoECF &ecf, const EmCurso &c, QString *erro)
{
    if (c.etapa == u'F')
        return DesfechoCancelamento::Cancelado;
    const ApuracaoCancelamento a = ApuraCancelamento(ecf, c.antes, c.cupom);
    if (a.perguntar)
        throw EPerguntaECF(a.erro, c.nfcod, kCancelamento, c.cupom);
    if (a.desfecho == DesfechoCancelamento::Cancelado)
        marcaCurso(c.nfcod, kCancelamento, u'F', QString());
    *erro = a.erro;
    return a.desfecho;
}

bool notaCancelada(int nota)
{
    return RetornaValor(QStringLiteral("select nfsta from nf where nfcod = :0"), nota).toString().trimmed()
           == QLatin1String("EX");
}

// The invoice of a coupon the printer cancelled, with the end of its step,
// in one transaction (the manager takes the rows in its own order). An
// invoice another workstation cancelled meanwhile leaves only the step to
// end.
void cancelaNotaDoCupom(int nota)
{
    static const int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        if (!notaCancelada(nota)) {
            TGerenteCancelamentoECF gerente(nota, QStringLiteral("Cancelamento de ECF"), true);
            gerente.Executar();
        }
        apagaCurso(nota, kCancelamento);
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        if (!notaCancelada(nota))
            throw;
        GravaNaTransacao([&] { apagaCurso(nota, kCancelamento); });
    }
}

enum class FimCancelamento { Concluido, NaoCancelado, Pendente };

// Finishes a cancellation left under way: the invoice is cancelled when
// the printer shows the coupon cancelled; the step goes when it shows the
// coupon standing; otherwise it stays, `erro` saying why.
FimCancelamento concluiCancelamento(TRURoECF &ecf, const EmCurso &c, QString *erro)
{
    QString motivo;
    switch (apuraCancelamentoEmCurso(ecf, c, &motivo)) {
    case DesfechoCancelamento::NaoCancelado:
        apagaCursoEmTransacaoPropria(c.nfcod, kCancelamento);
        return FimCancelamento::NaoCancelado;
    case DesfechoCancelamento::Desconhecido:
        *erro = QStringLiteral("Não se sabe se a impressora cancelou o cupom %1 da %2:\n%3\nQuando a impressora "
                               "responder, a nota será cancelada se o cupom tiver sido.")
                    .arg(c.cupom, nomeNotaDe(c.nfcod), motivo);
        return FimCancelamento::Pendente;
    case DesfechoCancelamento::Cancelado:
        break;
    }
    try {
        cancelaNotaDoCupom(c.nfcod);
    } catch (const std::exception &e) {
        *erro = QStringLiteral("O cupom %1 foi cancelado na impressora, mas a nota não foi cancelada:\n%2\nO "
                               "cancelamento da nota ficou pendente: resolva o motivo acima e clique em \"Cancelar "
                               "Cupom\" de novo.")
                    .arg(c.cupom, MensagemDeECF(e));
        return FimCancelamento::Pendente;
    }
    return FimCancelamento::Concluido;
}

// Before another coupon opens on this printer, every step it was left with
// for other invoices is settled by what it says: its last document must be
// known before a new one moves it. Runs in the caller's transaction; a
// coupon whose outcome stays unknown refuses, naming it.
void acertaImpressora(TRURoECF &ecf, const QString &serie, int exceto)
{
    for (const EmCurso &c : emCursoNaImpressora(serie, kCupom)) {
        if (c.nfcod == exceto)
            continue;
        // Taken by another attempt right now: that one settles it.
        if (!ExisteRegistro(QStringLiteral("select 1 from nfecf where nfecfnfcod = :0 for update skip locked"),
                            c.nfcod))
            continue;
        const QString numero = apuraCupomEmCurso(ecf, c);
        if (numero.isEmpty())
            apagaCurso(c.nfcod, kCupom);
        else if (ExisteRegistro(QStringLiteral("select 1 from nfecf where nfecfnfcod = :0 and nfecfcupom is null"),
                                c.nfcod))
            registraCupom(c.nfcod, numero, serie);
        else
            apagaCurso(c.nfcod, kCupom);
    }
    for (const EmCurso &c : emCursoNaImpressora(serie, kCancelamento)) {
        QString erro;
        switch (apuraCancelamentoEmCurso(ecf, c, &erro)) {
        case DesfechoCancelamento::Cancelado:
            break;
        case DesfechoCancelamento::NaoCancelado:
            apagaCurso(c.nfcod, kCancelamento);
            break;
        case DesfechoCancelamento::Desconhecido:
            throw Exception(QStringLiteral("Não se sabe se a impressora cancelou o cupom %1 da %2:\n%3")
                                .arg(c.cupom, nomeNotaDe(c.nfcod), erro));
        }
    }
}

// Prints the invoice's coupon; the number of the coupon the printer
// closed. The step under way is marked before the payment, and a mark that
// cannot be written stops the coupon there (the open coupon cancelled):
// its payment is never sent while the row says it was not. After an error
// the printer is asked what it did: a coupon it closed stands and is
// recorded, one still open is cancelled (and the step goes), one it cannot
// account for is left to the cashier; only then is the error passed on.
QString imprimeCupom(TRURoECF &ecf, const NotaCupom &nota, const CupomNota &itens, CupomEmCurso &cupom)
{
    const QString formaPagamento = FormaPagamentoCobranca(ecf, nota.tcdes);
    QString documento, nome;
    if (nota.pvecfcpf && ValidaDocumento(*nota.pvecfcpf, QStringLiteral("A"))) {
        documento = *nota.pvecfcpf;
        nome = nota.pvnomecliente.value_or(QString());
    }
    QString erroEtapa;
    try {
        ecf.AbreCupom(documento, nome);
        cupom.numero = ecf.NumCupom().trimmed();
        VendeItensCupomNota(ecf, itens);
        ecf.SubtotalizaCupom(kv::Decimal(), QStringLiteral("SubTotal Cupom"));
        try {
            marcaCurso(nota.nfcod, kCupom, u'P', cupom.numero);
        } catch (const std::exception &e) {
            erroEtapa = MensagemDeECF(e);
            throw;
        }
        cupom.pagamento = true;
        ecf.EfetuaPagamento(formaPagamento, nota.nfvl);
        ecf.FechaCupom(QStringLiteral("Obrigado pela preferencia"));
        return ecf.NumCupom().trimmed();
    } catch (const std::exception &e) {
        const QString motivo = erroEtapa.isEmpty()
                                   ? MensagemDeECF(e)
                                   : QStringLiteral("O andamento do cupom não pôde ser gravado, e o pagamento não foi "
                                                    "enviado à impressora:\n")
                                         + erroEtapa;
        const ApuracaoCupom a = ApuraCupom(ecf, cupom);
        if (a.desfecho == DesfechoCupom::Fechado)
            return a.numero;
        if (a.desfecho == DesfechoCupom::NaoEmitido) {
            try {
                apagaCursoEmTransacaoPropria(nota.nfcod, kCupom);
            } catch (const std::exception &x) {
                throw Exception(motivo + QStringLiteral("\nO cupom foi cancelado. O registro do cupom em curso não pôde "
                                                        "ser apagado (%1): a impressora será consultada antes do "
                                                        "próximo cupom.")
                                             .arg(MensagemDeECF(x)));
            }
            if (erroEtapa.isEmpty())
                throw;
            throw Exception(motivo + QStringLiteral("\nO cupom foi cancelado."));
        }
        // The printer answered but cannot tell: the cashier says, nothing
        // being locked now.
        if (!a.numero.isEmpty())
            throw EPerguntaECF(motivo + u'\n' + a.erro, nota.nfcod, kCupom, a.numero);
        throw Exception(motivo + u'\n' + a.erro
                        + QStringLiteral("\nNão se sabe se o cupom foi emitido: imprima a nota de novo com a impressora "
                                         "respondendo, e o cupom que ela tiver emitido será registrado."));
    }
}

// The invoice's whole cancellation tried and undone: everything that could
// refuse it (the order held by another user, a settlement that cannot be
// reversed) refuses now, before the printer is touched.
void provaCancelamento(TGerenteCancelamentoNotaFiscal &gerente)
{
    static const int dono = 0;
    const QString ponto = QStringLiteral("prova_cancelamento_cupom");
    TControleTransacao::IniciarTransacao(&dono);
    ExecutaSQL(QStringLiteral("savepoint ") + ponto);
    const auto desfaz = [&] {
        ExecutaSQL(QStringLiteral("rollback to savepoint ") + ponto);
        TControleTransacao::DesfazerTransacao(&dono);
    };
    try {
        gerente.Executar();
    } catch (...) {
        desfaz();
        throw;
    }
    desfaz();
}

} // namespace

SqlComParametros SqlCuponsNotas(const FiltroCuponsNotas &filtro)
{
    return filtroCupons(filtro);
}

SqlComParametros SqlTotaisCuponsNotas(const FiltroCuponsNotas &filtro)
{
    SqlComParametros s = filtroCupons(filtro);
    s.texto = QStringLiteral("select sum(nfvlpro), sum(isento), sum(outros), sum(nfvl) from ( ") + s.texto
              + QStringLiteral(") as t ");
    return s;
}

std::optional<QString> AliquotaItemCupom(const kv::Decimal &aliquota, const QString &cst)
{
    if (aliquota.sign() > 0)
        return aliquota.format(u"#,##0.00");
    static const QStringList isentos = {QStringLiteral("040"), QStringLiteral("041"), QStringLiteral("140"),
                                        QStringLiteral("141"), QStringLiteral("240"), QStringLiteral("241")};
    static const QStringList substituicao = {QStringLiteral("060"), QStringLiteral("160"), QStringLiteral("260")};
    const QString c = cst.trimmed();
    if (isentos.contains(c))
        return QStringLiteral("II");
    if (substituicao.contains(c))
        return QStringLiteral("FF");
    return std::nullopt;
}

void VerificaImpressoraDaEmpresa(TRURoECF &ecf, int empresa)
{
    if (!ExisteRegistro(QStringLiteral("select ecfcod from ecf where ecfempparcod =:0 and ecfserie =:1 limit 1"),
                        QVariantList{empresa, ecf.NumSerie()}))
        throw Exception(QStringLiteral("Esta impressora instalada não está configurada para a esta empresa."));
}

namespace {

ResultadoCupomNota imprimeCupomNota(TRURoECF &ecf, const NotaCupom &nota)
{
    const QString nomeNota = NomeNotaCupom(nota.nfnum, nota.nfcod);

    // Every item is checked before the coupon opens: the printer would
    // refuse an item without rate text halfway through it, and a coupon
    // that does not come to the invoice's total could not be closed.
    CupomNota itens = MontaCupomNota(ecf, nota.nfcod, nota.nfvl, nomeNota);
    for (ItemCupomNota &i : itens.itens) {
        const std::optional<QString> aliquota = AliquotaItemCupom(i.aliquotaICMS, i.cst);
        if (!aliquota)
            throw Exception(QStringLiteral("%1: o item %2 - %3 não tem alíquota para o cupom (ICMS 0 e CST %4). "
                                           "Corrija a nota antes de imprimir o cupom.")
                                .arg(nomeNota, i.codigo, i.descricao, i.cst));
        i.aliquota = *aliquota;
    }

    const void *dono = &nota;
    QString serie, numero;
    try {
        // The coupon under way is written, and committed, before it opens.
        TControleTransacao::IniciarTransacao(dono);
        serie = ecf.NumSerie();
        acertaImpressora(ecf, serie, nota.nfcod);
        // Two workstations may list the same invoice: the row is locked and
        // read again under the lock.
        const auto pendente = AbreConsulta(
            QStringLiteral("select nfecfcupom from nfecf where nfecfnfcod = :0 for update"), nota.nfcod);
        if (pendente->IsEmpty() || !pendente->FieldByName(QStringLiteral("nfecfcupom"))->IsNull()) {
            TControleTransacao::DesfazerTransacao(dono);
            return ResultadoCupomNota::JaImpresso;
        }
        // An earlier attempt for the invoice left its coupon unrecorded:
        // the printer says whether it stands, and one that does is recorded
        // without another being printed.
        if (const std::optional<EmCurso> anterior = emCurso(nota.nfcod, kCupom)) {
            if (anterior->serie != serie)
                throw Exception(QStringLiteral("O cupom da %1 está sendo impresso, ou ficou sem registro, na "
                                               "impressora %2 (último cupom dela antes dele: %3): imprima a nota "
                                               "nessa impressora, que dirá se o emitiu.")
                                    .arg(nomeNota, anterior->serie, anterior->antes.numCupom));
            const QString fechado = apuraCupomEmCurso(ecf, *anterior);
            if (!fechado.isEmpty()) {
                registraCupom(nota.nfcod, fechado, serie);
                TControleTransacao::ConfirmarTransacao(dono);
                return ResultadoCupomNota::Impresso;
            }
            apagaCurso(nota.nfcod, kCupom);
        }
        // A coupon cut short by an earlier failure is still open in the
        // printer: it goes before this one opens.
        CupomEmCurso cupom;
        cupom.antes = LeSituacaoECF(ecf);
        if (CupomAbertoECF(cupom.antes.estado)) {
            ecf.CancelaCupom();
            cupom.antes = LeSituacaoECF(ecf);
        }
        insereCurso(EmCurso{nota.nfcod, kCupom, serie, cupom.antes, QString(), u'A'});
        TControleTransacao::ConfirmarTransacao(dono);

        numero = imprimeCupom(ecf, nota, itens, cupom);

        TControleTransacao::IniciarTransacao(dono);
        if (!ExisteRegistro(QStringLiteral("select 1 from nfecf where nfecfnfcod = :0 for update"), nota.nfcod))
            throw Exception(QStringLiteral("A nota não tem mais o registro do seu cupom."));
        registraCupom(nota.nfcod, numero, serie);
        TControleTransacao::ConfirmarTransacao(dono);
        return ResultadoCupomNota::Impresso;
    } catch (const std::exception &e) {
        TControleTransacao::DesfazerTransacao(dono);
        if (const auto *pergunta = dynamic_cast<const EPerguntaECF *>(&e))
            throw *pergunta;
        if (const auto *repetido = dynamic_cast<const ENumeroCupomRepetido *>(&e)) {
            // Kept as under way with its number: a new attempt prints nothing
            // and says the same.
            try {
                if (!numero.isEmpty())
                    marcaCurso(nota.nfcod, kCupom, u'F', numero);
            } catch (const std::exception &) {
                // The printer is asked again at the next attempt; the refusal
                // below already says what matters.
            }
            throw Exception(repetido->message());
        }
        // The printer closed the coupon: it stands, its number is kept with
        // the step under way, and the next attempt records it without
        // printing another. Where even that mark fails, the row still holds
        // the coupon's number and its payment: the printer says it again.
        if (!numero.isEmpty()) {
            QString marca;
            try {
                marcaCurso(nota.nfcod, kCupom, u'F', numero);
            } catch (const std::exception &x) {
                marca = QStringLiteral("\nO andamento do cupom também não foi gravado (%1): a impressora será consultada "
                                       "antes.")
                            .arg(MensagemDeECF(x));
            }
            throw Exception(QStringLiteral("O cupom %1 da %2 foi emitido, mas não foi registrado:\n%3\nImprima a nota "
                                           "de novo: o cupom será registrado sem outra impressão.")
                                .arg(numero, nomeNota, MensagemDeECF(e))
                            + marca);
        }
        throw Exception(QStringLiteral("Erro ao imprimir o cupom da %1:\n%2").arg(nomeNota, MensagemDeECF(e)));
    }
}

} // namespace

ResultadoCupomNota ImprimeCupomNota(TRURoECF &ecf, const NotaCupom &nota)
{
    return comRespostasDoCaixa([&] { return imprimeCupomNota(ecf, nota); });
}

void AcertaPendenciasECF(TRURoECF &ecf)
{
    comRespostasDoCaixa([&] {
        static const int dono = 0;
        TControleTransacao::IniciarTransacao(&dono);
        try {
            acertaImpressora(ecf, ecf.NumSerie(), 0);
            TControleTransacao::ConfirmarTransacao(&dono);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(&dono);
            throw;
        }
    });
}

void ExecutaLeituraECF(TRURoECF &ecf, const std::function<void()> &leitura)
{
    QStringList motivos;
    bool acertada = true;
    try {
        AcertaPendenciasECF(ecf);
        motivos = ConcluiCancelamentosEmCurso(ecf);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        acertada = false;
        motivos << MensagemDeECF(e);
    }
    if (const std::optional<CancelamentoCupomEmCurso> c = CancelamentoEmCurso(ecf.NumSerie()))
        throw Exception(QStringLiteral("A leitura não foi feita: o cancelamento do cupom %1 da %2 está pendente nesta "
                                       "impressora.\n%3\nConclua-o na aba \"Cancelamento de Cupom\" do Utilitário ECF.")
                            .arg(c->cupom, nomeNotaDe(c->nota), motivos.join(u'\n')));
    if (!acertada)
        throw Exception(QStringLiteral("A leitura não foi feita:\n") + motivos.join(u'\n'));
    leitura();
}

void LeituraNaImpressoraDaEstacao(const std::function<void()> &leitura)
{
    TRURoECF ecf;
    TRURoECFVirtual ecfVirtual;  // destroyed before the component
    PreparaECFEstacao(ecf, false);
    ConfiguraECFEstacao(ecf, ecfVirtual, LeConfiguracaoECFEstacao());
    ExecutaLeituraECF(ecf, [&] {
        ecf.Desativar();
        leitura();
    });
}

int NotaDoCupom(const QString &numero, const QString &serie)
{
    bool ok = false;
    const int cupom = numero.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    const auto q = AbreConsulta(QStringLiteral("select nfecfnfcod from nfecf where nfecfcupom = :0 and "
                                               "nfecfnumserie = :1 order by nfecfnfcod"),
                                QVariantList{cupom, serie});
    QList<int> notas;
    for (q->First(); !q->Eof(); q->Next())
        notas << q->FieldByName(QStringLiteral("nfecfnfcod"))->AsInteger();
    // Two invoices on one coupon of one printer: which one the printer's
    // coupon is cannot be told, and neither is taken for it.
    if (notas.size() > 1) {
        QStringList nomes;
        for (const int n : notas)
            nomes << nomeNotaDe(n);
        throw Exception(QStringLiteral("O cupom %1 da impressora %2 está registrado em mais de uma nota (%3): não se "
                                       "sabe a qual delas ele pertence. Confira a fita da impressora e corrija o "
                                       "registro do cupom antes de cancelá-lo.")
                            .arg(numero.trimmed(), serie.trimmed(), nomes.join(QStringLiteral(", "))));
    }
    return notas.value(0);
}

std::optional<CancelamentoCupomEmCurso> CancelamentoEmCurso(const QString &serie)
{
    const QVector<EmCurso> c = emCursoNaImpressora(serie, kCancelamento);
    if (c.isEmpty())
        return std::nullopt;
    return CancelamentoCupomEmCurso{c.first().nfcod, c.first().cupom};
}

QStringList ConcluiCancelamentosEmCurso(TRURoECF &ecf)
{
    return comRespostasDoCaixa([&] {
        QStringList pendentes;
        for (const EmCurso &c : emCursoNaImpressora(ecf.NumSerie(), kCancelamento)) {
            QString erro;
            if (concluiCancelamento(ecf, c, &erro) == FimCancelamento::Pendente)
                pendentes << erro;
        }
        return pendentes;
    });
}

bool ExistemCancelamentosEmCurso()
{
    return ExisteRegistro(QStringLiteral("select 1 from nfecfcurso where nfecfcursotipo = 'X' limit 1"));
}

bool CancelaUltimoCupomNota(TRURoECF &ecf, int nota, const QString &numeroAntes,
                            const std::function<void()> &preparaImpressora)
{
    // A cancellation of this invoice's coupon already asked of the printer
    // is finished, never asked again: the printer's last document is now
    // the cancellation itself.
    if (const std::optional<EmCurso> anterior = emCurso(nota, kCancelamento)) {
        if (preparaImpressora)
            preparaImpressora();
        if (anterior->serie != ecf.NumSerie())
            throw Exception(QStringLiteral("O cancelamento do cupom %1 da %2 foi pedido à impressora %3: conclua-o "
                                           "com ela.")
                                .arg(anterior->cupom, nomeNotaDe(nota), anterior->serie));
        // Read again after each answer of the cashier: "Não" drops the
        // step (the coupon stands), "Sim" records the printer's part.
        QString erro;
        switch (comRespostasDoCaixa([&] {
            const std::optional<EmCurso> passo = emCurso(nota, kCancelamento);
            return passo ? concluiCancelamento(ecf, *passo, &erro) : FimCancelamento::NaoCancelado;
        })) {
        case FimCancelamento::Concluido:
            return true;
        case FimCancelamento::Pendente:
            throw Exception(erro);
        case FimCancelamento::NaoCancelado:
            break;  // the coupon stands: its cancellation starts again below
        }
    }

    TGerenteCancelamentoECF gerente(nota, QStringLiteral("Cancelamento de ECF"));
    gerente.Validar();
    provaCancelamento(gerente);
    if (preparaImpressora)
        preparaImpressora();
    // The printer's last coupon must still be the one shown: a sale printed
    // since would be cancelled in its place, and a coupon open now would be
    // the one cancelled.
    const SituacaoECF antes = LeSituacaoECF(ecf);
    if (CupomAbertoECF(antes.estado))
        throw Exception(QStringLiteral("Há um cupom aberto na impressora.\nNão é possível realizar o cancelamento"));
    if (antes.numCupom.isEmpty() || !MesmoNumeroECF(antes.numCupom, numeroAntes))
        throw Exception(QStringLiteral("O último cupom da impressora agora é o %1, não o %2 mostrado.\nNão é possível "
                                       "realizar o cancelamento")
                            .arg(antes.numCupom, numeroAntes.trimmed()));
    const EmCurso passo{nota, kCancelamento, ecf.NumSerie(), antes, antes.numCupom, u'A'};
    GravaNaTransacao([&] {
        apagaCurso(nota, kCancelamento);
        insereCurso(passo);
    });
    QString erro;
    switch (CancelaCupomECF(ecf, antes, &erro)) {
    case DesfechoCancelamento::Cancelado:
        break;
    case DesfechoCancelamento::NaoCancelado:
        apagaCursoEmTransacaoPropria(nota, kCancelamento);
        if (!erro.isEmpty())
            throw Exception(erro);
        return false;
    case DesfechoCancelamento::Desconhecido:
        throw Exception(erro
                        + QStringLiteral("\nO cancelamento do cupom %1 ficou pendente: quando a impressora responder, "
                                         "mostre de novo a aba \"Cancelamento de Cupom\" e a nota será cancelada se o "
                                         "cupom tiver sido.")
                              .arg(antes.numCupom));
    }
    // The printer's answer is kept before the invoice goes; where even that
    // cannot be written, the row still holds the printer as it was before,
    // which settles it again.
    try {
        marcaCurso(nota, kCancelamento, u'F', QString());
        cancelaNotaDoCupom(nota);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("O cupom %1 foi cancelado na impressora, mas a nota não foi cancelada:\n%2\nO "
                                       "cancelamento da nota ficou pendente: resolva o motivo acima e clique em "
                                       "\"Cancelar Cupom\" de novo.")
                            .arg(antes.numCupom, MensagemDeECF(e)));
    }
    return true;
}

} // namespace kv
