/*
 * Shared business queries over the session's company (CodigoEmpresa), built as SQL text and run
 * through AbreConsulta, RetornaValor, ExisteRegistro and ExecutaSQL. An opnf row becomes a
 * DadosOperacao through preencheComum. CarregaOperacao adds the nature and stock columns;
 * CarregaOperacaoAtual fills the shared OperacaoAtual with the common columns only. Instalments
 * come from GeraParcelas and are then shifted by AjustaVencimentos. Record locks are a user code
 * written into the customer or order row, set by MarcaRegistroEmUso and read back by
 * UsuarioAlterando.
 */
#include "core/RotinasDominio.h"

#include "core/Decodificadores.h"
#include "core/Feriados.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/StatusNotaFiscal.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"

#include <QPlainTextEdit>
#include <QVariantList>

DadosOperacao OperacaoAtual;

namespace kv {

std::function<bool()> FaturarEnderecoCadastroSessao;

bool OperacaoPostaEstoque(const DadosOperacao &operacao)
{
    // Exact "N" is required: an operation filled by CarregaOperacaoAtual keeps whatever
    // naoMovimentaEstoque it had before, and an empty one never posts stock.
    return operacao.tipoOperacao.trimmed() != QLatin1String("EF") && operacao.naoMovimentaEstoque == QLatin1String("N");
}

} // namespace kv

namespace rotinasdominio {

int inteiro(const QString &texto)
{
    return StrToInt(texto);
}

QString texto(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->AsString().trimmed();
}

int numero(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->AsInteger();
}

bool sim(const TQuery &q, const char *coluna)
{
    // Trimmed and case-sensitive: "s", empty or null columns all read as false.
    return texto(q, coluna) == QLatin1String("S");
}

// The columns both loading routines read.
void preencheComum(const TQuery &q, int codigo, DadosOperacao &op)
{
    op.codigo = codigo;
    op.status = texto(q, "opnfsta");
    op.tipoOperacao = texto(q, "opnftopnfcod");
    op.geraCPR = sim(q, "opnfcpr");
    op.conta = numero(q, "opnf_conta_id");
    op.usaGT = sim(q, "opnfgt");
    op.gtCodE = numero(q, "opnfgtcode");
    op.gtCodI = numero(q, "opnfgtcodi");
    op.usaCFOP = sim(q, "opnfcfop");
    op.cfopCodE = numero(q, "opnfcfopcode");
    op.cfopCodI = numero(q, "opnfcfopcodi");
    op.cfopCodINaoContribuinte = numero(q, "opnfcfopcodincontricms");
    op.especie = texto(q, "opnfesp");
    op.cv = sim(q, "opnfcv");
    op.tratamento = texto(q, "opnftrat");
    op.cped = sim(q, "opnfcped");
    op.pisCofins = sim(q, "opnfpiscofins");
    op.centroCusto = numero(q, "opnf_cc_id");
    // The text code goes through TextoParaTipoEmissao and is narrowed to the struct's byte.
    op.tipoEmissao = quint8(TextoParaTipoEmissao(texto(q, "opnftipoemissaonf")));
}

// The value goes into SQL text: only an integer may.
QString inteiroOuZero(const QString &texto)
{
    // Re-formatting through QString::number guarantees only an integer reaches the SQL: " 12 "
    // gives "12", a blank text gives "0".
    return QString::number(inteiro(SeVazio(texto.trimmed(), QStringLiteral("0"))));
}

bool ncmValido(const QString &ncm)
{
    // Exactly eight ASCII digits: "12345678" passes, "1234.56.78", an empty text or seven digits
    // fail.
    if (ncm.size() != 8)
        return false;
    for (const QChar c : ncm)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace rotinasdominio

void RegistraStatusNF(int numero, const QString &serie, int parceiro, const QString &status,
                      const QString &observacao, const QDateTime &quando)
{
    // The invoice key is completed with the session's company.
    kv::RegistraHistoricoNF({CodigoEmpresa, parceiro, numero, serie}, status, observacao, quando);
}

void CarregaOperacao(int codigo, DadosOperacao &operacao)
{
    using namespace rotinasdominio;
    // The code is an int formatted into the text, so nothing but digits reaches the statement.
    const auto q = AbreConsulta(
        QStringLiteral("Select opnfsta,opnftopnfcod,opnfcpr,opnf_conta_id,opnfgt,opnfgtcode, opnfgtcodi,opnfcfop,"
                       "opnfcfopcode,opnfcfopcodi,opnfcfopcodincontricms, opnfesp,opnfcv,opnftrat,opnfcped,"
                       "opnfpiscofins,opnf_cc_id,opnfnat ,opnftipoemissaonf, opnfestpend, opnf_nao_mov_est,"
                       " opnfbloqest from opnf where opnfcod = ")
        + QString::number(codigo));
    preencheComum(*q, codigo, operacao);
    operacao.natureza = texto(*q, "opnfnat");
    operacao.estoquePendente = texto(*q, "opnfestpend");
    operacao.naoMovimentaEstoque = texto(*q, "opnf_nao_mov_est");
    operacao.bloqueiaEstoque = texto(*q, "opnfbloqest");
}

void CarregaOperacaoAtual(int codigo)
{
    // Reads only the common columns, leaving OperacaoAtual's nature and stock fields from whatever
    // loaded it before.
    const auto q = AbreConsulta(
        QStringLiteral("Select opnfsta,opnftopnfcod,opnfcpr,opnf_conta_id,opnfgt, opnfgtcode,opnfgtcodi,opnfcfop,"
                       "opnfcfopcode,opnfcfopcodi, opnfcfopcodincontricms,opnfesp,opnfcv,opnftrat,opnfcped,"
                       "opnfpiscofins,opnf_cc_id ,opnftipoemissaonf from opnf where opnfcod = :0"),
        codigo);
    rotinasdominio::preencheComum(*q, codigo, OperacaoAtual);
}

QString MontaJoinPromocao(const QString &canal, const QString &plano, const QString &cliente,
                          const QString &representante, const QString &livro, const QString &cobranca)
{
    using namespace rotinasdominio;
    QString canalSql = canal;
    // Doubling quotes keeps the channel inside its SQL literal: d'a becomes 'd''a'.
    canalSql.replace(u'\'', QStringLiteral("''"));
    QString venda;
    // The pair goes only when either is non-blank, and the blank one becomes 0: book "3" with no
    // collection gives ",3,0".
    if (!livro.trimmed().isEmpty() || !cobranca.trimmed().isEmpty())
        venda = QStringLiteral(",") + inteiroOuZero(livro) + QStringLiteral(",") + inteiroOuZero(cobranca);
    // The column list declares the record the server function returns, since the join needs its
    // columns typed.
    return QStringLiteral(" left join f_retorna_left_join_promocao('") + canalSql + QStringLiteral("',")
           + inteiroOuZero(plano) + QStringLiteral(",") + inteiroOuZero(cliente) + QStringLiteral(",")
           + inteiroOuZero(representante) + QStringLiteral(",") + QString::number(CodigoEmpresa) + venda
           + QStringLiteral(") as (popprocod integer ,popcod integer,popprioridade integer ,valor_promo numeric,"
                            "popdescricao varchar(254),pop_tipo integer,popuvecod integer)"
                            " on procod = popprocod and uvessegcod = popuvecod ");
}

QString ValidaNCMPedidos(const QString &filtro, QPlainTextEdit *memo)
{
    QString resultado;
    // When the company does not check NCM, the result is empty and the orders are never read.
    if (RetornaValor(QStringLiteral("select conf_valida_pv_nfe from conf where confempparcod =:0 "), CodigoEmpresa)
            .toString()
        != QLatin1String("S"))
        return resultado;

    // The filter text sits between the company condition and the group by, so it must continue the
    // where clause. Only orders whose operation status is GC or C are read.
    const QStringList linhas = {
        QStringLiteral("select "),
        QStringLiteral("procod,proncm"),
        QStringLiteral(" "),
        QStringLiteral("from pv "),
        QStringLiteral("     join opnf on opnfcod = pvopnfcod and opnfsta in ('GC','C') "),
        QStringLiteral("     join pvi on pvcod = pvipvcod and pvipvempparcod = pvempparcod "),
        QStringLiteral("     join pro on procod = pviprocod "),
        QStringLiteral("     join uve on uveprocod = pviprocod and uvecod = pviuvecod "),
        QStringLiteral("where pvempparcod =:0 "),
        filtro,
        QStringLiteral(" "),
        QStringLiteral("group by "),
        QStringLiteral("procod,proncm"),
    };
    // With a memo each line appends to it and the result becomes just "erro". Without one every
    // line is preceded by "\r\n", so a non-empty result starts with a line break.
    auto acrescenta = [&](const QString &linha) {
        if (memo) {
            memo->appendPlainText(linha);
            resultado = QStringLiteral("erro");
        } else {
            resultado += QStringLiteral("\r\n") + linha;
        }
    };
    // Grouping by product and NCM lists each product once per NCM value, however many orders carry
    // it.
    const auto produtos = AbreConsulta(linhas.join(u'\n'), CodigoEmpresa);
    for (produtos->First(); !produtos->Eof(); produtos->Next()) {
        const QString ncm = produtos->FieldByName(QStringLiteral("proncm"))->AsString();
        if (rotinasdominio::ncmValido(ncm))
            continue;
        const QVariant produto = produtos->FieldByName(QStringLiteral("procod"))->Value();
        const QString descricao =
            RetornaValor(QStringLiteral("select prodes from pro where procod = :0"), produto).toString();
        acrescenta(QStringLiteral("Produto: ") + produto.toString() + QStringLiteral(" - ") + descricao);
        acrescenta(QStringLiteral("Erro código NCM: ") + ncm);
    }
    return resultado;
}

// A loading that does not exist has no matching row and counts as editable.
bool CarregamentoEditavel(int carregamento, int empresa)
{
    // With confexccarmap "S" only invoiced loadings are locked; otherwise mapped ones are too.
    const bool excluiMapeado =
        RetornaValor(QStringLiteral("select confexccarmap from conf where confempparcod=:0"), CodigoEmpresa).toString()
        == QLatin1String("S");
    const QString status = excluiMapeado ? QStringLiteral("'FT'") : QStringLiteral("'FT','MP'");
    return !ExisteRegistro(QStringLiteral("select carsta from car where carcod=:0 and carempparcod=:1 and carsta in (")
                               + status + QStringLiteral(")"),
                           QVariantList{carregamento, empresa});
}

bool OperacaoEmiteNFe(int codigo)
{
    DadosOperacao operacao;
    // Only the status and species of the full load are used; the company is the session's.
    CarregaOperacao(codigo, operacao);
    return EmiteNFe(operacao.status, operacao.especie, CodigoEmpresa);
}

bool EmiteNFe(const QString &statusOperacao, const QString &especie, int empresa)
{
    // The configuration is read only after the status and species checks pass.
    if (statusOperacao.trimmed() == QLatin1String("G"))
        return false;
    if (especie.trimmed() != QLatin1String("NF"))
        return false;
    return RetornaValor(QStringLiteral("select conf_usa_nfe from conf where confempparcod=:0"), empresa)
               .toString()
               .trimmed()
           == QLatin1String("S");
}

bool MarcaRegistroEmUso(bool marcar, const QString &tipo, int codigo, int usuario)
{
    // Any kind other than exactly "cliente" is treated as a sales order. The returning clause
    // makes ExisteRegistro true only when the update touched a row.
    const bool cliente = tipo == QLatin1String("cliente");
    if (marcar)
        // Only a record nobody holds is taken: two workstations that read it
        // free at the same moment cannot both mark it, the second one's
        // statement finds the mark already set and touches no row.
        return cliente ? ExisteRegistro(QStringLiteral("update cli set cliusuparcodalterando =:0 where cliparcod =:1"
                                                       " and coalesce(cliusuparcodalterando, 0) <= 0 returning "
                                                       "cliparcod"),
                                        QVariantList{usuario, codigo})
                       : ExisteRegistro(QStringLiteral("update pv set pvusuparcodalterando =:0 where pvcod =:1 and "
                                                       "pvempparcod =:2 and f_marca_livre(pvusuparcodalterando, "
                                                       "pvempparcod, 0) returning pvcod"),
                                        QVariantList{usuario, codigo, CodigoEmpresa});
    // An order number is the company's own (each company numbers its
    // orders): the session's company's order only.
    if (cliente)
        ExecutaSQL(QStringLiteral("update cli set cliusuparcodalterando =0 where cliparcod =:0"), codigo);
    else
        ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando =0 where pvcod =:0 and pvempparcod =:1"),
                   QVariantList{codigo, CodigoEmpresa});
    // The clear writes 0 unconditionally, whoever holds the mark.
    return true;
}

int UsuarioAlterando(const QString &tipo, int codigo)
{
    // The >0 condition treats a zero or negative mark as free; toInt gives 0 for a null value.
    if (tipo == QLatin1String("cliente"))
        return RetornaValor(QStringLiteral("select cliusuparcodalterando from cli where cliparcod = :0 and "
                                           "cliusuparcodalterando>0 "),
                            codigo)
            .toInt();
    return RetornaValor(QStringLiteral("select pvusuparcodalterando from pv where pvcod = :0 and pvempparcod = :1 "
                                       "and pvusuparcodalterando>0 and f_usuario_em_sessao(pvusuparcodalterando, "
                                       "pvempparcod)"),
                        QVariantList{codigo, CodigoEmpresa})
        .toInt();
}

int NumeroParcelasPlano(int plano)
{
    // The day list is plpgcondicao; plpgnumparc holds the count the plan
    // register computes, which counts a final ";" as one more instalment.
    const QString dias =
        RetornaValor(QStringLiteral("select plpgcondicao from plpg where plpgcod =:0"), plano).toString();
    // An empty day list counts as a single instalment without calling ContaItens.
    return dias.isEmpty() ? 1 : ContaItens(dias);
}

std::vector<Parcela> GeraParcelas(const QString &dias, int tipo, const kv::Decimal &valor, const QDate &base)
{
    std::vector<Parcela> parcelas;
    // Any kind other than 1 yields no instalments at all.
    if (tipo != 1)
        return parcelas;
    QString lista = dias;
    // A trailing ";" is ensured so split ends with one empty element, removed next: "30;60"
    // becomes "30;60;", then ["30","60",""], then ["30","60"].
    if (!lista.endsWith(u';'))
        lista += u';';
    const std::vector<kv::Decimal> valores = DivideParcelas(valor, ContaItens(lista));
    QStringList prazos = lista.split(u';');
    prazos.removeLast();
    for (size_t i = 0; i < valores.size(); ++i)
        parcelas.push_back({base.addDays(rotinasdominio::inteiro(prazos[qsizetype(i)])), valores[i]});
    return parcelas;
}

void AjustaVencimentos(std::vector<Parcela> &parcelas, int dias, bool diaUtil, bool feriados)
{
    for (Parcela &p : parcelas) {
        // The offset is applied first and the working-day shift after it, so a negative offset may
        // still land on a later working day.
        p.vencimento = p.vencimento.addDays(dias);
        if (diaUtil)
            p.vencimento = ProximoDiaUtil(p.vencimento, feriados);
    }
}

QString InscricaoSintegra(const QString &uf, int parceiro)
{
    const QString inscricaoParceiro =
        RetornaValor(QStringLiteral("select parierg from par where parcod =:0"), parceiro).toString();
    // The session's registered hook wins over reading conf, so the value follows what the main
    // form copied.
    const bool enderecoCadastro =
        kv::FaturarEnderecoCadastroSessao
            ? kv::FaturarEnderecoCadastroSessao()
            : RetornaValor(QStringLiteral("select conf_faturar_end_cad from conf where confempparcod =:0"),
                           CodigoEmpresa)
                      .toString()
                  == QLatin1String("S");
    // Acre always goes on to the customer check, whatever the invoicing setting.
    if (uf != QLatin1String("AC") && enderecoCadastro)
        return inscricaoParceiro;
    // A customer row gives its delivery registration even when that is empty; a partner with no
    // customer row gives the partner's.
    if (ExisteRegistro(QStringLiteral("select cliparcod from cli where cliparcod =:0"), parceiro))
        return RetornaValor(QStringLiteral("select cli_ie_ent from cli where cliparcod =:0"), parceiro).toString();
    return inscricaoParceiro;
}

QString SeVazio(const QString &texto, const QString &padrao)
{
    // Only an empty text takes the default: " " is returned as is, which is why inteiroOuZero
    // trims first.
    return texto.isEmpty() ? padrao : texto;
}
