#include "counter/coupon/CuponsNotasECF.h"

#include "core/Documentos.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "counter/coupon/CancelamentoECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/CupomNota.h"
#include "ecf/component/FormaPagamentoCobranca.h"
#include "ecf/component/SituacaoECF.h"
#include "ecf/component/TRURoECF.h"
#include "logistics/loading/MontagemSql.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QHash>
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

// A coupon an earlier attempt for an invoice left unsettled: closed on
// the printer but not recorded (the record failed), or not known (the
// printer did not say what it did). The next attempt for the invoice
// settles it before anything is printed.
struct CupomPendente {
    QString serie;         // the printer's serial
    CupomEmCurso cupom;    // not known: the coupon as it went
    QString numero;        // closed: its number
};

QHash<int, CupomPendente> &pendentes()
{
    static QHash<int, CupomPendente> p;
    return p;
}

// The number of the coupon an earlier attempt closed for the invoice on
// this printer; empty when none stands (a coupon it left open is
// cancelled). Raises while the printer still does not say.
QString cupomPendente(TRURoECF &ecf, const QString &serie, int nfcod)
{
    const auto it = pendentes().constFind(nfcod);
    if (it == pendentes().constEnd() || it->serie != serie)
        return QString();
    if (!it->numero.isEmpty())
        return it->numero;
    const ApuracaoCupom a = ApuraCupom(ecf, it->cupom);
    if (a.desfecho == DesfechoCupom::Desconhecido)
        throw Exception(a.erro);
    if (a.desfecho == DesfechoCupom::Fechado)
        return a.numero;
    pendentes().remove(nfcod);
    return QString();
}

// Prints the invoice's coupon; the number of the coupon the printer
// closed. After an error the printer is asked what it did: a coupon it
// closed stands and is recorded, one still open is cancelled, and only
// then is the error passed on.
QString imprimeCupom(TRURoECF &ecf, const QString &serie, const NotaCupom &nota, const CupomNota &itens)
{
    const QString formaPagamento = FormaPagamentoCobranca(ecf, nota.tcdes);
    QString documento, nome;
    if (nota.pvecfcpf && ValidaDocumento(*nota.pvecfcpf, QStringLiteral("A"))) {
        documento = *nota.pvecfcpf;
        nome = nota.pvnomecliente.value_or(QString());
    }
    // A coupon cut short by an earlier failure is still open in the
    // printer: it goes before this one opens.
    CupomEmCurso cupom;
    cupom.antes = LeSituacaoECF(ecf);
    if (CupomAbertoECF(cupom.antes.estado)) {
        ecf.CancelaCupom();
        cupom.antes = LeSituacaoECF(ecf);
    }
    try {
        ecf.AbreCupom(documento, nome);
        cupom.numero = ecf.NumCupom().trimmed();
        VendeItensCupomNota(ecf, itens);
        ecf.SubtotalizaCupom(kv::Decimal(), QStringLiteral("SubTotal Cupom"));
        cupom.pagamento = true;
        ecf.EfetuaPagamento(formaPagamento, nota.nfvl);
        ecf.FechaCupom(QStringLiteral("Obrigado pela preferencia"));
        return ecf.NumCupom().trimmed();
    } catch (const std::exception &e) {
        const ApuracaoCupom a = ApuraCupom(ecf, cupom);
        if (a.desfecho == DesfechoCupom::Fechado)
            return a.numero;
        if (a.desfecho == DesfechoCupom::NaoEmitido)
            throw;
        pendentes().insert(nota.nfcod, CupomPendente{serie, cupom, QString()});
        throw Exception(MensagemDeECF(e) + u'\n' + a.erro
                        + QStringLiteral("\nNão se sabe se o cupom foi emitido: imprima a nota de novo com a impressora "
                                         "respondendo, e o cupom que ela tiver emitido será registrado."));
    }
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

ResultadoCupomNota ImprimeCupomNota(TRURoECF &ecf, const NotaCupom &nota)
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
        TControleTransacao::IniciarTransacao(dono);
        // Two workstations may list the same invoice: the row is locked for
        // the whole coupon and read again under the lock.
        const auto pendente = AbreConsulta(
            QStringLiteral("select nfecfcupom from nfecf where nfecfnfcod = :0 for update"), nota.nfcod);
        if (pendente->IsEmpty() || !pendente->FieldByName(QStringLiteral("nfecfcupom"))->IsNull()) {
            TControleTransacao::DesfazerTransacao(dono);
            pendentes().remove(nota.nfcod);
            return ResultadoCupomNota::JaImpresso;
        }
        serie = ecf.NumSerie();
        numero = cupomPendente(ecf, serie, nota.nfcod);
        if (numero.isEmpty())
            numero = imprimeCupom(ecf, serie, nota, itens);

        TQuery grava;
        grava.SetDatabase(TControleTransacao::RetornaDatabase());
        grava.SQL.SetText(QStringLiteral("update nfecf set nfecfcupom =:0, nfecfnumserie =:1, nfecfalthorario =:2 "
                                         "where nfecfnfcod =:3 and nfecfcupom is null"));
        grava.Params[0].SetValue(StrToInt(numero));
        grava.Params[1].SetValue(serie);
        grava.Params[2].SetValue(DataHoraServidor().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        grava.Params[3].SetValue(nota.nfcod);
        grava.ExecSQL();
        if (grava.RowsAffected() != 1)
            throw Exception(QStringLiteral("O cupom não foi registrado na nota."));
        TControleTransacao::ConfirmarTransacao(dono);
        pendentes().remove(nota.nfcod);
        return ResultadoCupomNota::Impresso;
    } catch (const std::exception &e) {
        TControleTransacao::DesfazerTransacao(dono);
        // The printer closed the coupon: it stands, and the next attempt
        // records it without printing another.
        if (!numero.isEmpty()) {
            pendentes().insert(nota.nfcod, CupomPendente{serie, CupomEmCurso(), numero});
            throw Exception(QStringLiteral("O cupom %1 da %2 foi emitido, mas não foi registrado:\n%3\nImprima a nota "
                                           "de novo: o cupom será registrado sem outra impressão.")
                                .arg(numero, nomeNota, MensagemDeECF(e)));
        }
        throw Exception(QStringLiteral("Erro ao imprimir o cupom da %1:\n%2").arg(nomeNota, MensagemDeECF(e)));
    }
}

int NotaDoCupom(const QString &numero, const QString &serie)
{
    bool ok = false;
    const int cupom = numero.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    return RetornaValor(QStringLiteral("select nfecfnfcod from nfecf where nfecfcupom = :0       and nfecfnumserie =:1 "),
                        QVariantList{cupom, serie})
        .toInt();
}

bool CancelaUltimoCupomNota(TRURoECF &ecf, int nota, const QString &numeroAntes,
                            const std::function<void()> &preparaImpressora)
{
    TGerenteCancelamentoECF gerente(nota, QStringLiteral("Cancelamento de ECF"));
    gerente.Validar();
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
    QString erro;
    switch (CancelaCupomECF(ecf, antes, &erro)) {
    case DesfechoCancelamento::Cancelado:
        break;
    case DesfechoCancelamento::NaoCancelado:
        if (!erro.isEmpty())
            throw Exception(erro);
        return false;
    case DesfechoCancelamento::Desconhecido:
        throw Exception(erro);
    }
    try {
        return gerente.Executar();
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("O cupom %1 foi cancelado na impressora, mas a nota não foi cancelada:\n%2")
                            .arg(antes.numCupom, MensagemDeECF(e)));
    }
}

} // namespace kv
