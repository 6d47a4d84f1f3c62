/*
 * Holds the payroll rules: saving a monthly payroll header with its employee items, deleting it
 * while it is open, and generating it into payables. Months 13 and 14 are extra payments booked as
 * November and December; the helpers map them to dates, names and due dates. DefineFolha wires the
 * header query, GravaFolha saves the header and its items in one transaction, and GeraFolha marks
 * a payroll 'G'. For each marked employee, GeraFolha links the month's advances and launches one
 * title, instalment and document per non-zero payable.
 */
#include "finance/payables/RegrasFolha.h"

#include "core/Feriados.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "finance/payables/TitulosPagar.h"
#include "finance/receivables/TDMDocCDE.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

int MesCompetenciaFolha(int mes)
{
    // Month 13 falls in November and month 14 in December. Any other number passes through
    // unchecked.
    if (mes == 13)
        return 11;
    if (mes == 14)
        return 12;
    return mes;
}

TPoliticaFolhaPagamento::TPoliticaFolhaPagamento(const kv::Decimal &salario, const kv::Decimal &adicional,
                                                 const kv::Decimal &ajudaCusto, const kv::Decimal &desconto,
                                                 const kv::Decimal &adiantamento)
    : m_salario(salario), m_adicional(adicional), m_ajudaCusto(ajudaCusto), m_desconto(desconto),
      m_adiantamento(adiantamento)
{
}

kv::Decimal TPoliticaFolhaPagamento::SalarioLiquido() const
{
    // Example: 3000 + 200 + 100 - 300 - 500 gives a net of 2500.
    return m_salario + m_adicional + m_ajudaCusto - m_desconto - m_adiantamento;
}

namespace kv {

QString NomeMesFolha(int mes)
{
    static const char *const nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",    "Maio",
                                        "Junho",   "Julho",     "Agosto",   "Setembro", "Outubro",
                                        "Novembro", "Dezembro", "13º Novembro", "13º Dezembro"};
    // Numbers outside 1..14 give an empty name instead of indexing past the table.
    return mes >= 1 && mes <= 14 ? QString::fromUtf8(nomes[mes - 1]) : QString();
}

QDate InicioMesFolha(int mes, int ano)
{
    return QDate(ano, MesCompetenciaFolha(mes), 1);
}

QDate FimMesFolha(int mes, int ano)
{
    // The last day is found as the day before the first of the next month. Month 13 therefore ends
    // on the last day of November, and leap years come out right.
    return InicioMesFolha(mes, ano).addMonths(1).addDays(-1);
}

QDate VencimentoPropostoFolha(int mes, int ano)
{
    QDate dia = InicioMesFolha(mes, ano).addMonths(1);
    // Counting starts on the day after the first of the next month, so the first itself is never
    // counted. Example: if the 2nd to the 5th are all business days, the 5th is returned; each
    // non-business day pushes it one day later.
    for (int contados = 0; contados < 4;) {
        dia = dia.addDays(1);
        if (DiaUtil(dia, true))
            ++contados;
    }
    return dia;
}

Decimal ValorFolha(const Decimal &v)
{
    // Rounding is half to even at two places: 10.125 becomes 10.12 and 10.135 becomes 10.14.
    return v.round(2, Rounding::HalfEven);
}

void AssociaAdiantamentosFolha(int folha, int empresa, int funcionario, int mes, int ano)
{
    // Every value is bound: the statement is the same for every employee.
    ExecutaSQL(QStringLiteral(
                   R"(update cpr set cprfolhacod = :0 where (cprempparcod, cprcod) in (
                        select distinct cprempparcod, cprcod from par
                          join doc on parcod = docdevparcod
                          join tc on doctccod = tccod
                          join cde on cdedoccod = doccod and cdecprpgcprempparcod = docempparcod
                          join cpr on cprcod = cdecprpgcprcod and cprempparcod = cdecprpgcprempparcod
                         where docempparcod = :1 and docsta not in ('BA','RN','EX','DD') and doctipo in ('CRV')
                           and docdvenc between :2 and :3 and docdevparcod = :4))"),
               QVariantList{folha, empresa, InicioMesFolha(mes, ano), FimMesFolha(mes, ano), funcionario});
}

// Called inside GravaFolha's transaction before the header is posted. It stamps the creator or
// editor, assigns a new code and may fill the account.
void PreparaFolha(TDataSet *folha, bool comConta)
{
    const auto campo = [folha](const char *nome) { return folha->FieldByName(QString::fromLatin1(nome)); };
    const int mes = campo("folhames")->AsInteger();
    const int ano = campo("folhaano")->AsInteger();
    // No row exists yet to lock: the month and year are locked instead, so
    // a second save of the same month waits here and then sees the first.
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('folha'), :0)"), ano * 100 + mes);
    // The payroll's own code is excluded, so re-saving an existing payroll does not collide with
    // itself.
    if (ExisteRegistro(QStringLiteral("select folhacod,folhades from folha where folhames = :0 and folhaano = :1 and "
                                      "folhacod <> :2"),
                       QVariantList{mes, ano, campo("folhacod")->AsInteger()}))
        throw Exception(QStringLiteral("Já existe uma Folha para esse mês/ano"));
    if (comConta) {
        // The configured account must be a positive code, otherwise the save stops before anything
        // is written.
        const int conta = RetornaValor(QStringLiteral("select confcontafolhacontacod from confconta limit 1")).toInt();
        if (conta <= 0)
            throw Exception(QStringLiteral("A conta para folha de pagamento não está configurada"));
        campo("folhacontacod")->SetAsInteger(conta);
    }
    const QDateTime agora = DataHoraServidor();
    // A code of 0, set by OnNewRecord, marks a new payroll. Only a new payroll takes a code from
    // the sequence and the creator stamps.
    if (campo("folhacod")->AsInteger() <= 0) {
        campo("folhacadusuparcod")->SetAsInteger(CodigoUsuario);
        campo("folhacadhorario")->SetAsDateTime(agora);
        campo("folhacod")->SetAsInteger(RetornaValor(QStringLiteral("select nextval ('folha_folhacod_seq')")).toInt());
    } else {
        campo("folhaaltusuparcod")->SetAsInteger(CodigoUsuario);
        campo("folhaalthorario")->SetAsDateTime(agora);
    }
}

void DefineFolha(TQuery &folha, TUpdateSQL &atualizacao, TDataSource &fonte, bool comConta)
{
    folha.SetName(QStringLiteral("QFolha"));
    folha.SetDatabase(vuzov);
    folha.SQL.SetText(QStringLiteral("select * from folha where folhacod = :0"));
    // The parameter starts at 0, so the query opens empty until AbreFolha loads a code.
    folha.Params[0].SetAsInteger(0);
    folha.SetCachedUpdates(true);
    folha.SetUpdateObject(&atualizacao);
    QStringList colunas;
    for (const char *c : {"folhacod", "folhacadusuparcod", "folhacadhorario", "folhaaltusuparcod", "folhaalthorario",
                          "folhades", "folhames", "folhaano", "folhasta", "folhacontacod", "folhatccod", "folhadtvenc"})
        colunas << QString::fromLatin1(c);
    // Without an account, the account and collection-type columns stay out of the update
    // statements as well as off the required fields.
    if (!comConta) {
        colunas.removeAll(QStringLiteral("folhacontacod"));
        colunas.removeAll(QStringLiteral("folhatccod"));
    }
    DefineAtualizacao(atualizacao, QStringLiteral("folha"), colunas, {QStringLiteral("folhacod")});
    CampoCadastro(folha, QStringLiteral("folhacod"), ftInteger, 0, QStringLiteral("Código"), false);
    CampoCadastro(folha, QStringLiteral("folhades"), ftString, 80, QStringLiteral("Descrição"), true);
    CampoCadastro(folha, QStringLiteral("folhames"), ftInteger, 0, QStringLiteral("Mês"), true);
    CampoCadastro(folha, QStringLiteral("folhaano"), ftInteger, 0, QStringLiteral("Ano"), true);
    CampoCadastro(folha, QStringLiteral("folhasta"), ftString, 1, QStringLiteral("Status"), true);
    if (comConta)
        CampoCadastro(folha, QStringLiteral("folhatccod"), ftInteger, 0, QStringLiteral("Cobrança"), true);
    CampoCadastro(folha, QStringLiteral("folhadtvenc"), ftDateTime, 0, QStringLiteral("Dt. Venc"), true);
    fonte.SetDataSet(&folha);
    fonte.AutoEdit = false;
    folha.BeforePost = [&fonte](TDataSet *) { VerificarCamposObrigatorios(&fonte); };
    // Status 'A' is the open state that ExcluiFolha and MarcaFolhaGerada require.
    folha.OnNewRecord = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("folhacod"))->SetAsInteger(0);
        d->FieldByName(QStringLiteral("folhasta"))->SetAsString(QStringLiteral("A"));
    };
}

void GravaFolha(TQuery &folha, TDataSource &fonte, bool comConta, TQuery &itens,
                const std::function<void(int folha, bool nova)> &gravaItens)
{
    // A row still being edited in the item grid is posted first, so its change is part of this
    // save.
    if (itens.State() == dsEdit || itens.State() == dsInsert)
        itens.Post();
    // A save that failed left the header posted in the cache: edit it again
    // so that it is checked again.
    if (folha.State() == dsBrowse)
        folha.Edit();
    // Newness is decided before Post, because after Post the state is no longer dsInsert and only
    // UpdateStatus still shows it.
    const bool nova = folha.State() == dsInsert || folha.UpdateStatus() == usInserted;
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        VerificarCamposObrigatorios(&fonte);
        PreparaFolha(&folha, comConta);
        folha.Post();
        folha.ApplyUpdates();
        // Items are written after the header has been applied, so they carry its final code,
        // including a code just taken from the sequence.
        gravaItens(folha.FieldByName(QStringLiteral("folhacod"))->AsInteger(), nova);
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    // The caches are committed only after the transaction commits. After a failure they keep the
    // pending changes, so the save can be retried.
    folha.CommitUpdates();
    itens.CommitUpdates();
}

void GravaItensFolha(TQuery &itens, int folha, bool nova, const QStringList &colunas,
                     const std::function<QVariant(int coluna)> &valor)
{
    QStringList marcas, atualiza;
    // Columns 0 and 1 must be the payroll and the employee, which are the conflict key; every
    // later column is overwritten from the incoming row. Example: {a,b,c,d} gives :0..:3 and
    // updates only c and d.
    for (int i = 0; i < colunas.size(); ++i) {
        marcas << QStringLiteral(":%1").arg(i);
        if (i >= 2)
            atualiza << colunas[i] + QStringLiteral(" = excluded.") + colunas[i];
    }
    const QString sql = QStringLiteral("insert into folhai (%1) values (%2) on conflict (folhaifolhacod, "
                                       "folhaifunparcod) do update set %3")
                            .arg(colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')),
                                 atualiza.join(QLatin1Char(',')));
    const TBookmark marca = itens.GetBookmark();
    itens.DisableControls();
    try {
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // For an existing payroll, only rows changed in the cache are written. A new payroll
            // writes every listed employee.
            if (!nova && itens.UpdateStatus() == usUnmodified)
                continue;
            QVariantList v{folha, itens.FieldByName(QStringLiteral("funparcod"))->AsInteger()};
            for (int i = 2; i < colunas.size(); ++i)
                v << valor(i);
            ExecutaSQL(sql, v);
        }
    } catch (...) {
        // Controls are re-enabled before the error propagates, so the grid is not left frozen.
        itens.EnableControls();
        throw;
    }
    if (itens.BookmarkValid(marca))
        itens.GotoBookmark(marca);
    itens.EnableControls();
}

void AbreFolha(TQuery &folha, int codigo)
{
    folha.Close();
    folha.Params[0].SetAsInteger(codigo);
    AbreTabela(&folha);
}

void AbreItensFolha(const TQuery &folha, TQuery &itens, int mes, int ano)
{
    itens.Close();
    itens.Params[0].SetAsInteger(mes);
    itens.Params[1].SetAsInteger(ano);
    // When the header is closed, payroll code 0 is used for the items query.
    itens.Params[2].SetAsInteger(folha.Active() ? folha.FieldByName(QStringLiteral("folhacod"))->AsInteger() : 0);
    itens.Params[3].SetAsInteger(CodigoEmpresa);
    itens.Params[4].SetValue(InicioMesFolha(mes, ano));
    itens.Params[5].SetValue(FimMesFolha(mes, ano));
    AbreTabela(&itens);
}

void ExcluiFolha(int folha)
{
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // The delete succeeds only while the payroll is open ('A'). The returning clause tells
        // whether a row was deleted, and if none was the items are left untouched.
        if (!ExisteRegistro(QStringLiteral("delete from folha where folhacod = :0 and folhasta = 'A' returning folhacod"),
                            folha))
            throw Exception(QStringLiteral("Esta Folha de Pagamento já foi gerada."));
        ExecutaSQL(QStringLiteral("delete from folhai where folhaifolhacod = :0"), folha);
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

void MarcaFolhaGerada(int folha)
{
    // One conditional statement: it holds the row until the generation ends,
    // and a payroll no longer open is generated by someone else.
    if (!ExisteRegistro(QStringLiteral("update folha set folhasta = 'G' where folhacod = :0 and folhasta = 'A' "
                                       "returning folhacod"),
                        folha))
        throw Exception(QStringLiteral("Esta Folha de Pagamento já foi gerada."));
}

void LancaPagavelFolha(const PagavelFolha &p, TDMDocCDE &documentos)
{
    // The rounded value is used for the title, the instalment and the document alike.
    const Decimal valor = ValorFolha(p.valor);
    TituloPagar t;
    t.empresa = CodigoEmpresa;
    t.codigo = NumeroTituloPagar(t.empresa);
    t.tipo = QStringLiteral("CPO");
    t.parceiro = p.funcionario;
    t.emissao = p.momento;
    t.lancamento = p.momento;
    t.valor = valor;
    t.observacao = QStringLiteral("Lançamento por Folha de Pagamento");
    t.funcionario = CodigoUsuario;
    t.carteira = p.carteira;
    t.conta = p.conta;
    t.centroCusto = p.centroCusto;
    t.natureza = QStringLiteral("A");
    // A pending payable leaves the title and the instalment in 'P'. Otherwise the title is 'A' and
    // the instalment 'E'.
    t.situacao = p.pendente ? QStringLiteral("P") : QStringLiteral("A");
    t.folha = p.folha;
    LancaTituloPagar(t);

    ParcelaPagar pg;
    pg.empresa = t.empresa;
    pg.titulo = t.codigo;
    pg.numero = 1;
    pg.vencimento = p.vencimento;
    pg.vencimentoOriginal = p.vencimento;
    pg.valor = valor;
    pg.cobranca = p.cobranca;
    pg.situacao = p.pendente ? QStringLiteral("P") : QStringLiteral("E");
    pg.lancamento = p.momento;
    pg.competencia = p.vencimento.startOfDay();
    pg.parcela = QStringLiteral("1/1");
    pg.funcionario = CodigoUsuario;
    LancaParcelaPagar(pg);
    // A payable waiting for approval gets its document when approved.
    if (p.pendente)
        return;

    documentos.AbreDocumento(0);
    TQuery &d = documentos.QDoc;
    d.Insert();
    const auto poe = [&d](const char *nome, const QVariant &v) { d.FieldByName(QString::fromLatin1(nome))->SetValue(v); };
    poe("docempparcod", t.empresa);
    poe("doctipo", t.tipo);
    poe("docdsta", p.momento);
    poe("docsta", QStringLiteral("LA"));
    poe("docfunparcod", CodigoUsuario);
    poe("docdvenc", p.vencimento);
    poe("docdvenco", p.vencimento);
    poe("docdevparcod", t.credor);
    poe("docdlan", t.lancamento);
    d.FieldByName(QStringLiteral("docv"))->SetAsDecimal(valor);
    poe("doctccod", p.cobranca);
    d.FieldByName(QStringLiteral("docdesc"))->SetAsDecimal(Decimal(0));
    d.FieldByName(QStringLiteral("docjuros"))->SetAsDecimal(Decimal(0));
    poe("doc_d_competencia", p.vencimento);
    poe("doc_cart_codigo", t.carteira);
    // The number of the title's document fills both the invoice and the document number.
    poe("doc_notafiscal", QString::number(t.documento));
    poe("docnum", QString::number(t.documento));
    poe("doc_conta_id", p.conta);
    poe("docdemi", t.emissao);
    poe("doc_cc_id", p.centroCusto);
    poe("docparc", pg.parcela);
    d.Post();
    const int doccod = d.FieldByName(QStringLiteral("doccod"))->AsInteger();

    TQuery &h = documentos.QDocs;
    h.Insert();
    h.FieldByName(QStringLiteral("docsdocempparcod"))->SetAsInteger(t.empresa);
    h.FieldByName(QStringLiteral("docsdoccod"))->SetAsInteger(doccod);
    h.FieldByName(QStringLiteral("docsdocsta"))->SetAsString(QStringLiteral("LA"));
    h.FieldByName(QStringLiteral("docsd"))->SetAsDateTime(t.lancamento);
    h.FieldByName(QStringLiteral("docsfunparcod"))->SetAsInteger(CodigoUsuario);
    h.Post();

    // The link ties the new document to instalment 1 of the title just launched. The cached
    // updates are then applied together.
    documentos.AbreLigacoes(0, 0, 0, 0);
    TQuery &l = documentos.QCDE;
    l.Insert();
    l.FieldByName(QStringLiteral("cdecprpgcprempparcod"))->SetAsInteger(t.empresa);
    l.FieldByName(QStringLiteral("cdecprpgcprcod"))->SetAsInteger(t.codigo);
    l.FieldByName(QStringLiteral("cdecprpgcod"))->SetAsInteger(1);
    l.FieldByName(QStringLiteral("cdedoccod"))->SetAsInteger(doccod);
    l.Post();
    documentos.AplicaAtualizacoes();
}

void ExigeMarcadosFolha(const std::vector<FuncionarioFolha> &marcados)
{
    if (marcados.empty())
        throw Exception(QStringLiteral("Marque pelo menos um Funcionário para geração desta folha"));
}

void ValidaFuncionariosFolha(const std::vector<FuncionarioFolha> &marcados)
{
    for (const FuncionarioFolha &m : marcados) {
        const auto recusa = [&m](const char *texto) {
            // The employee's name comes first, in quotes. The first failing check ends validation
            // for all the marked employees.
            throw Exception(QLatin1Char('"') + m.nome + QStringLiteral("\":") + QString::fromUtf8(texto));
        };
        if (m.salario <= Decimal(0))
            recusa("O Salário Base deve ser maior que zero.");
        // The first payable is the one checked as the net salary; an empty list is refused as
        // well.
        if (m.pagaveis.empty() || m.pagaveis.front() <= Decimal(0))
            recusa("O Salário Líquido deve ser maior que zero.");
        if (m.centroCusto <= 0)
            recusa("Informe o Centro de custo no Cadastro do Funcionário");
    }
}

void GeraFolha(const TDataSet *folha, const std::vector<FuncionarioFolha> &marcados, const std::vector<int> &contas,
               PagavelFolha p, TDMDocCDE &documentos, const std::function<void(const QString &)> &mensagem)
{
    p.folha = folha->FieldByName(QStringLiteral("folhacod"))->AsInteger();
    p.vencimento = folha->FieldByName(QStringLiteral("folhadtvenc"))->AsDateTime().date();
    const int mes = folha->FieldByName(QStringLiteral("folhames"))->AsInteger();
    const int ano = folha->FieldByName(QStringLiteral("folhaano"))->AsInteger();
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // Marking 'G' comes first, so a payroll that is no longer open stops generation before
        // anything is launched. The mark is undone with the rest on failure.
        MarcaFolhaGerada(p.folha);
        mensagem(QStringLiteral("Gerando Folha de Pagamento"));
        p.carteira = RetornaValor(QStringLiteral("select cart_codigo from carteiras limit 1")).toInt();
        // One server time stamps every title, instalment and document of this run.
        p.momento = DataHoraServidor();
        for (const FuncionarioFolha &m : marcados) {
            mensagem(QStringLiteral("------------------------"));
            mensagem(m.nome);
            mensagem(QStringLiteral("Associando Folha de Pagamento aos adiantamentos"));
            AssociaAdiantamentosFolha(p.folha, CodigoEmpresa, m.codigo, mes, ano);
            p.funcionario = m.codigo;
            p.centroCusto = m.centroCusto;
            // Payable i is booked to account i. Entries beyond the shorter of the two lists are
            // ignored.
            for (size_t i = 0; i < m.pagaveis.size() && i < contas.size(); ++i) {
                // What rounds to nothing is not booked.
                if (ValorFolha(m.pagaveis[i]) <= Decimal(0))
                    continue;
                p.valor = m.pagaveis[i];
                p.conta = contas[i];
                LancaPagavelFolha(p, documentos);
            }
        }
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        // Besides the rollback, the cached rows of the document, history and link queries are
        // dropped, so a retry does not apply them again.
        documentos.QDoc.CancelUpdates();
        documentos.QDocs.CancelUpdates();
        documentos.QCDE.CancelUpdates();
        throw;
    }
}

} // namespace kv
