#include "counter/coupon/CuponsNotasECF.h"

#include "core/Documentos.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "counter/coupon/CancelamentoECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/FormaPagamentoCobranca.h"
#include "ecf/component/TRURoECF.h"
#include "logistics/loading/MontagemSql.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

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

QString campoNota(TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsString();
}

// The coupon number the printer reports, as nfecf keeps it.
int numeroCupomImpresso(TRURoECF &ecf)
{
    return StrToInt(ecf.NumCupom().trimmed());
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

ResultadoCupomNota ImprimeCupomNota(TRURoECF &ecf, const NotaCupom &nota, int empresa)
{
    const QString nomeNota = QStringLiteral("Nota %1 (código %2)").arg(nota.nfnum).arg(nota.nfcod);

    // Every item is checked before the coupon opens: the printer would
    // refuse an item without rate text halfway through it.
    struct Item {
        QString codigo, descricao, aliquota, unidade;
        kv::Decimal qtde, unitario;
    };
    QVector<Item> itens;
    {
        const auto q = AbreConsulta(
            QStringLiteral("select  proref,nfiprocod,nfiuvecod,prodes,uvedes,nfivl, nfiqtde,nfiuvemult,nfivlunit,"
                           "estvlnfultentr, estcustocompra,estvlcredicmsultentr, (estcustocompra - "
                           "estvlcredicmsultentr) as custofuturo, estcustoreal,nfialiqicms,nfiuveun,nficstcod from nfi "
                           "join pro on procod = nfiprocod join uve on uvecod = nfiuvecod join est on estprocod = "
                           "nfiprocod and estempparcod = nfinfempparcod where nfinfcod = :0 and estempparcod =:1"),
            QVariantList{nota.nfcod, empresa});
        for (q->First(); !q->Eof(); q->Next()) {
            const std::optional<QString> aliquota =
                AliquotaItemCupom(q->FieldByName(QStringLiteral("nfialiqicms"))->AsDecimal(), campoNota(*q, "nficstcod"));
            if (!aliquota)
                throw Exception(QStringLiteral("%1: o item %2 - %3 não tem alíquota para o cupom (ICMS 0 e CST %4). "
                                               "Corrija a nota antes de imprimir o cupom.")
                                    .arg(nomeNota, campoNota(*q, "nfiprocod"), campoNota(*q, "prodes"),
                                         campoNota(*q, "nficstcod")));
            itens.push_back({campoNota(*q, "nfiprocod"), campoNota(*q, "prodes"), *aliquota, campoNota(*q, "nfiuveun"),
                             q->FieldByName(QStringLiteral("nfiqtde"))->AsDecimal(),
                             q->FieldByName(QStringLiteral("nfivlunit"))->AsDecimal()});
        }
    }

    const void *dono = &nota;
    try {
        TControleTransacao::IniciarTransacao(dono);
        // Two workstations may list the same invoice: the row is locked for
        // the whole coupon and read again under the lock.
        const auto pendente = AbreConsulta(
            QStringLiteral("select nfecfcupom from nfecf where nfecfnfcod = :0 for update"), nota.nfcod);
        if (pendente->IsEmpty() || !pendente->FieldByName(QStringLiteral("nfecfcupom"))->IsNull()) {
            TControleTransacao::DesfazerTransacao(dono);
            return ResultadoCupomNota::JaImpresso;
        }
        const QString formaPagamento = FormaPagamentoCobranca(ecf, nota.tcdes);
        QString documento, nome;
        if (nota.pvecfcpf && ValidaDocumento(*nota.pvecfcpf, QStringLiteral("A"))) {
            documento = *nota.pvecfcpf;
            nome = nota.pvnomecliente.value_or(QString());
        }
        // A coupon cut short by an earlier failure is still open in the
        // printer: it goes before this one opens.
        const TRURoECFEstado estado = ecf.Estado();
        if (estado == estVenda || estado == estPagamento)
            ecf.CancelaCupom();

        ecf.AbreCupom(documento, nome);
        for (const Item &i : itens)
            ecf.VendeItem(i.codigo, i.descricao, i.aliquota, i.qtde, i.unitario, kv::Decimal(), i.unidade,
                          QStringLiteral("%"), QStringLiteral("D"), -1);
        ecf.SubtotalizaCupom(kv::Decimal(), QStringLiteral("SubTotal Cupom"));
        ecf.EfetuaPagamento(formaPagamento, nota.nfvl);
        ecf.FechaCupom(QStringLiteral("Obrigado pela preferencia"));

        TQuery grava;
        grava.SetDatabase(TControleTransacao::RetornaDatabase());
        grava.SQL.SetText(QStringLiteral("update nfecf set nfecfcupom =:0, nfecfnumserie =:1, nfecfalthorario =:2 "
                                         "where nfecfnfcod =:3 and nfecfcupom is null"));
        grava.Params[0].SetValue(numeroCupomImpresso(ecf));
        grava.Params[1].SetValue(ecf.NumSerie());
        grava.Params[2].SetValue(DataHoraServidor().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        grava.Params[3].SetValue(nota.nfcod);
        grava.ExecSQL();
        if (grava.RowsAffected() != 1)
            throw Exception(QStringLiteral("O cupom não foi registrado na nota."));
        TControleTransacao::ConfirmarTransacao(dono);
        return ResultadoCupomNota::Impresso;
    } catch (const std::exception &e) {
        TControleTransacao::DesfazerTransacao(dono);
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
    ecf.CancelaCupom();
    if (ecf.NumCupom().trimmed() == numeroAntes.trimmed())
        return false;
    return gerente.Executar();
}

} // namespace kv
