/*
 * Backs the splitting step of settlement. The open instalments of the chosen documents are listed
 * in QueryParcelas, and the new financial documents that replace them are typed into
 * QueryDocumentos; both lists keep their edits as cached updates. Carrega loads a batch,
 * InsereDocumento adds a row prefilled from the current instalment, and the Sai* handlers check
 * each edited field. Totaliza keeps the status-bar texts in m_paineis (bars 2 to 4) current and
 * signals them through PaineisAlterados. Efetiva hands both lists to the settlement service: as a
 * plain settlement when no document was typed, or as a renegotiation inside a transaction.
 */
#include "finance/receivables/DesdobramentoEfetivacao.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/receivables/ConsultasEfetivacao.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TServicoEfetivacaoComContas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/ChecagemPedido.h"
#include "shell/ControleAcesso.h"

#include <QStringList>
#include <QVariantList>

namespace {

using kv::Decimal;

// Expects the field to exist, unlike rotulaDes, which uses FindField and skips absent names.
TField *campoDes(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// A null field reads as a zero Decimal, so sums and comparisons treat empty values as 0.
Decimal valorDes(const TDataSet *ds, const char *nome)
{
    const TField *f = campoDes(ds, nome);
    return f->IsNull() ? Decimal() : f->AsDecimal();
}

// A required field's refusal before a row is kept: shown, and the post
// cancelled.
[[noreturn]] void recusaDocumento(const QString &mensagem)
{
    Mensagem(mensagem, 4);
    // Abort stops the post in progress; InsereDocumento catches it as EAbort.
    Abort();
}

struct RotuloDes {
    const char *campo;
    const char *rotulo;
    const char *formato;
};

// Fields missing from the data set are skipped, and a null format leaves a field's display format
// as it was.
void rotulaDes(TDataSet *ds, std::initializer_list<RotuloDes> rotulos)
{
    for (const RotuloDes &r : rotulos)
        if (TField *f = ds->FindField(QString::fromLatin1(r.campo))) {
            f->SetDisplayLabel(QString::fromUtf8(r.rotulo));
            if (r.formato)
                f->SetDisplayFormat(QString::fromLatin1(r.formato));
        }
}

// The description of a code from its register, kept per code for the
// calculated columns.
QString descricaoDes(QHash<QString, QString> &cache, const QString &sql, const QVariant &codigo)
{
    // A null or zero code has no description and costs no query.
    if (codigo.isNull() || codigo.toInt() == 0)
        return QString();
    // The key joins the statement and the code, so one cache serves several registers: code 5 of
    // banks and code 5 of accounts stay apart.
    const QString chave = sql + QLatin1Char('|') + codigo.toString();
    auto it = cache.find(chave);
    if (it == cache.end())
        it = cache.insert(chave, RetornaValor(sql, codigo.toInt()).toString());
    return *it;
}

} // namespace

namespace kv {

DesdobramentoEfetivacao::DesdobramentoEfetivacao()
{
    QueryParcelas.SetName(QStringLiteral("QueryParcelas"));
    QueryParcelas.SetDatabase(vuzov);
    QueryParcelas.SetCachedUpdates(true);
    // Edits stay in the list: the update object has no statements.
    QueryParcelas.SetUpdateObject(&USParcelas);
    DsParcelas.SetDataSet(&QueryParcelas);
    DsParcelas.AutoEdit = false;
    // Rows of the instalment list can't be added or removed; existing ones are only marked and
    // edited.
    QueryParcelas.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryParcelas.BeforeDelete = [](TDataSet *) { Abort(); };
    // Before an instalment is kept, a blank document/cheque number takes the invoice number. A
    // null cprdocnum also takes the invoice number when it reads as an integer: "1234" gives 1234,
    // while "A12" leaves it null.
    QueryParcelas.BeforePost = [](TDataSet *p) {
        if (campoDes(p, "cprpgnumdoc")->AsString().trimmed().isEmpty())
            campoDes(p, "cprpgnumdoc")->SetAsString(campoDes(p, "cpr_notafiscal")->AsString());
        bool numero = false;
        const int notaFiscal = campoDes(p, "cpr_notafiscal")->AsString().trimmed().toInt(&numero);
        if (campoDes(p, "cprdocnum")->IsNull() && numero)
            campoDes(p, "cprdocnum")->SetAsInteger(notaFiscal);
    };
    QueryParcelas.AfterOpen = [](TDataSet *p) {
        rotulaDes(p, {{"check", "", nullptr},
                      {"parcela", "Parcela", nullptr},
                      {"cprpgdvenc", "Vencimento", "dd/MM/yyyy"},
                      {"cprpgtccod", "Cobrança", nullptr},
                      {"tcdes", "Desc. Cobrança", nullptr},
                      {"cprpgv", "Valor", "#,##0.00"},
                      {"cprpgdescv", "Desconto", "#,##0.00"},
                      {"cprpgdpag", "Dt. Pag.", "dd/MM/yyyy"},
                      {"cprpgnumdoc", "Doc/Cheque", nullptr},
                      {"cprpgbancod", "Banco", nullptr},
                      {"bandes", "Nome do Banco", nullptr},
                      {"cprpgag", "Agência", nullptr},
                      {"cprpgcc", "C.Corrente", nullptr},
                      {"cprpgnn", "Nosso Número", nullptr},
                      {"devdes", "Devedor", nullptr},
                      {"devfan", "Fantasia", nullptr},
                      {"cpr_conta_id", "Conta", nullptr},
                      {"contades", "Desc. Conta", nullptr},
                      {"cpr_cc_id", "C.Custo", nullptr},
                      {"ccdes", "Desc. C.Custo", nullptr}});
        // Set on each open, together with the labels.
        campoDes(p, "cpr_cc_id")->SetRequired(true);
    };

    QueryDocumentos.SetName(QStringLiteral("QueryDocumentos"));
    QueryDocumentos.SetDatabase(vuzov);
    // Key 0 opens an empty document list that still has the table's columns; Carrega reopens it
    // the same way for each batch.
    QueryDocumentos.SQL.SetText(QStringLiteral("select * from doc where doccod = 0"));
    QueryDocumentos.SetCachedUpdates(true);
    QueryDocumentos.SetUpdateObject(&USDocumentos);
    DsDocumentos.SetDataSet(&QueryDocumentos);
    // Calculated text columns, filled for each row by OnCalcFields from that row's codes.
    for (const char *c : {"cobranca", "tctdoc", "banco", "conta", "centro_custo"})
        QueryDocumentos.AddField(QString::fromLatin1(c), ftString, fkCalculated, 80);
    // The cache lives in the lambda, so each description is read once per code for the life of
    // this object, across batches.
    QueryDocumentos.OnCalcFields = [this, cache = QHash<QString, QString>()](TDataSet *d) mutable {
        campoDes(d, "cobranca")
            ->SetAsString(descricaoDes(cache, QStringLiteral("Select tcdes from tc where tccod = :0"),
                                       campoDes(d, "doctccod")->Value()));
        // Uses the separate per-object cache of tipoDocumento rather than the lambda's.
        campoDes(d, "tctdoc")->SetAsString(tipoDocumento(campoDes(d, "doctccod")->AsInteger()));
        campoDes(d, "banco")->SetAsString(descricaoDes(cache, QStringLiteral("Select bandes from ban where bancod = :0"),
                                                       campoDes(d, "docbancod")->Value()));
        campoDes(d, "conta")->SetAsString(descricaoDes(
            cache, QStringLiteral("select conta_descricao from conta where conta_id = :0"), campoDes(d, "doc_conta_id")->Value()));
        campoDes(d, "centro_custo")
            ->SetAsString(descricaoDes(cache, QStringLiteral("select cc_descricao from centro_custo where cc_id = :0"),
                                       campoDes(d, "doc_cc_id")->Value()));
    };
    QueryDocumentos.AfterOpen = [](TDataSet *d) {
        rotulaDes(d, {{"docdvenc", "Vencimento", "dd/MM/yyyy"},
                      {"doctccod", "Cod.Cob", nullptr},
                      {"cobranca", "Cobrança", nullptr},
                      {"docv", "Valor", "#,##0.00"},
                      {"doctroco", "Troco", "#,##0.00"},
                      {"doclanccredcli", "Lanc. Crédito", "#,##0.00"},
                      {"docbaicredcli", "Bai. Crédito", "#,##0.00"},
                      {"docparc", "Parcela", nullptr},
                      {"docnum", "Doc/Cheque", nullptr},
                      {"docbancod", "Cod.Banco", nullptr},
                      {"banco", "Banco", nullptr},
                      {"docag", "Agência", nullptr},
                      {"doccc", "C.Corrente", nullptr},
                      {"doc_conta_id", "Cod.Conta", nullptr},
                      {"conta", "Conta", nullptr},
                      {"doc_cc_id", "Cod.C.Custo", nullptr},
                      {"centro_custo", "Centro de Custo", nullptr},
                      {"doc_notafiscal", "Nota Fiscal", nullptr}});
        // These five must be filled before a row posts; antesGravarDocumento checks several of
        // them again with its own messages.
        for (const char *c : {"docdvenc", "doc_d_competencia", "doc_cart_codigo", "doc_conta_id", "doc_cc_id"})
            campoDes(d, c)->SetRequired(true);
        campoDes(d, "docdvenc")->OnValidate = [](TField *f) { ValidaVencimentoDocumento(f); };
    };
    // A new row is prefilled from the current instalment, and totals are redone after each post
    // and each delete.
    QueryDocumentos.OnNewRecord = [this](TDataSet *d) { novoDocumento(d); };
    QueryDocumentos.BeforePost = [this](TDataSet *d) { antesGravarDocumento(d); };
    QueryDocumentos.AfterPost = [this](TDataSet *) { Totaliza(); };
    QueryDocumentos.AfterDelete = [this](TDataSet *) { Totaliza(); };
    // Returning to browse, for instance on a cancel, also recomputes the totals.
    DsDocumentos.OnStateChange = [this](TDataSource *) {
        if (QueryDocumentos.State() == dsBrowse)
            Totaliza();
    };

    // The fixed captions as bar, panel and text; each value goes in the panel after its caption,
    // for example 2/1's count in 2/2.
    const struct {
        int barra, painel;
        const char *texto;
    } legendas[] = {
        {2, 1, "Qtde de documentos:"},  {2, 3, "Total Parcelas a Efetivar:"}, {2, 5, "Vl Total Devolução:"},
        {3, 1, "Qtde de documentos:"},  {3, 3, "Total Parcelas:"},            {3, 5, "Crédito Cliente:"},
        {3, 7, "Devolução Lançada:"},   {4, 1, "Diferença de Qtde:"},         {4, 3, "Diferença das Parcelas:"},
        {4, 5, "Diferença Devolução:"},
    };
    for (const auto &l : legendas)
        m_paineis[l.barra][l.painel] = QString::fromUtf8(l.texto);
    DataPagamento = DataHoraServidor();
    // Bar 2 panel 6 shows the return balance, which stays zero until Carrega sets it.
    defineBarra(2, 6, Decimal().format(u"#,##0.00"));
    atualizaMarcados();
}

DesdobramentoEfetivacao::~DesdobramentoEfetivacao() = default;

// Only bars 2 to 4 and panels 0 to 8 are kept; anything else reads as empty.
QString DesdobramentoEfetivacao::Painel(int barra, int painel) const
{
    if (barra < 2 || barra > 4 || painel < 0 || painel > 8)
        return QString();
    return m_paineis[barra][painel];
}

void DesdobramentoEfetivacao::defineBarra(int barra, int painel, const QString &texto)
{
    m_paineis[barra][painel] = texto;
}

// Resets the per-batch state before reopening both lists: the bank-return question will be asked
// again, the marks are cleared, and the marked count and total restart at zero.
void DesdobramentoEfetivacao::Carrega(TTipoEfetivacao tipo, const QList<int> &documentos, int documentosMarcados,
                                      const Decimal &devolucao)
{
    Tipo = tipo;
    m_documentosMarcados = documentosMarcados;
    m_devolucao = devolucao;
    m_retornoConfirmado = false;
    TituloMarca.clear();
    QVariantList valores;
    AbreComValores(QueryParcelas, SQLParcelasEfetivacao(tipo, documentos, valores), valores);
    QueryDocumentos.Close();
    QueryDocumentos.Open();
    // The document update statements are built only once, from the data columns of the first open.
    // Calculated columns are left out, and rows are keyed by company and code.
    if (USDocumentos.InsertSQL.Text().isEmpty()) {
        QStringList colunas;
        for (TField *f : QueryDocumentos.Fields())
            if (f->FieldKind() == fkData)
                colunas << f->FieldName();
        DefineAtualizacao(USDocumentos, QStringLiteral("doc"), colunas,
                          {QStringLiteral("docempparcod"), QStringLiteral("doccod")});
    }
    Total = Decimal();
    Quantidade = 0;
    defineBarra(2, 6, m_devolucao.format(u"#,##0.00"));
    atualizaMarcados();
}

// Pending document edits are discarded before closing, so nothing typed carries over to the next
// batch.
void DesdobramentoEfetivacao::Fecha()
{
    QueryParcelas.Close();
    QueryDocumentos.CancelUpdates();
    QueryDocumentos.Close();
}

// Bar 2 shows the marked count and total. The differences on bar 4 depend on them, so totals are
// redone.
void DesdobramentoEfetivacao::atualizaMarcados()
{
    defineBarra(2, 2, Decimal(Quantidade).format(u"##,#00"));
    defineBarra(2, 4, Total.format(u"##,#00.00"));
    Totaliza();
}

// A row counts as marked when its check column holds "X" after trimming; a closed or empty list
// has no marked row.
bool DesdobramentoEfetivacao::estaMarcada() const
{
    return QueryParcelas.Active() && !QueryParcelas.IsEmpty()
           && campoDes(&QueryParcelas, "check")->AsString().trimmed() == QLatin1String("X");
}

void DesdobramentoEfetivacao::MarcaParcela()
{
    Alterna(QueryParcelas);
    atualizaMarcados();
}

void DesdobramentoEfetivacao::MarcaTodas()
{
    MarcacaoParcelas::MarcaTodas(QueryParcelas);
    atualizaMarcados();
}

bool DesdobramentoEfetivacao::LocalizaParcela(const QString &campo, const QString &texto)
{
    return LocalizaParcelaLista(QueryParcelas, campo, texto);
}

// Codes of 0 or less have no kind. Other codes are read once from the collection type table and
// kept trimmed, so they compare with "BO" or "DC" directly.
QString DesdobramentoEfetivacao::tipoDocumento(int cobranca)
{
    if (cobranca <= 0)
        return QString();
    auto it = m_tiposDocumento.find(cobranca);
    if (it == m_tiposDocumento.end())
        it = m_tiposDocumento.insert(
            cobranca, RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), cobranca).toString().trimmed());
    return *it;
}

bool DesdobramentoEfetivacao::InsereDocumento()
{
    if (!QueryParcelas.Active() || QueryParcelas.IsEmpty())
        return false;
    // With more than one document chosen, the user must confirm with a password; any answer other
    // than 6 stops here.
    if (m_documentosMarcados > 1
        && ConfirmaComSenha(QStringLiteral("Você selecionou mais de um Item para desdobrar ao mesmo tempo.\r\nTem certeza "
                                           "que deseja realmente desdobrar esses títulos?"))
               != 6)
        return false;
    // The bank-return question is asked at most once per batch: after a confirmation,
    // m_retornoConfirmado skips the lookup until Carrega resets it.
    if (!m_retornoConfirmado
        && ExisteRegistro(QStringLiteral("select 1 from cde where cdecprpgcprempparcod = :0 and cdecprpgcprcod = :1 and "
                                         "cdecprpgcod = :2"),
                          QVariantList{campoDes(&QueryParcelas, "cprpgcprempparcod")->AsInteger(),
                                       campoDes(&QueryParcelas, "cprpgcprcod")->AsInteger(),
                                       campoDes(&QueryParcelas, "cprpgcod")->AsInteger()})) {
        if (ConfirmaComSenha(QStringLiteral("Você selecionou um título que já foi processado via retorno.\r\nTem certeza "
                                            "que deseja realmente desdobrar esses títulos?"))
            != 6)
            return false;
        m_retornoConfirmado = true;
    }
    // The current instalment must be marked, because the new row copies its fields.
    if (!estaMarcada()) {
        Mensagem(QStringLiteral("Indique o Parceiro padrão para a renegociação posicionando o cursor no registro "
                                "desejado."),
                 8);
        return false;
    }
    // A row still being edited is posted first, so its checks run before another row is added.
    if (QueryDocumentos.State() == dsEdit || QueryDocumentos.State() == dsInsert)
        QueryDocumentos.Post();
    // The new row is prefilled by novoDocumento and posted at once. If a required field is
    // refused, EAbort is caught and the row stays for the user to complete.
    QueryDocumentos.Append();
    try {
        QueryDocumentos.Post();
    } catch (const EAbort &) {
        // The row's check has shown its message; the row stays to be
        // completed.
        return false;
    }
    // After a successful post the row is reopened for editing so the user can finish it.
    QueryDocumentos.Edit();
    return true;
}

void DesdobramentoEfetivacao::novoDocumento(TDataSet *d)
{
    const TDataSet *p = &QueryParcelas;
    const auto copia = [&](const char *doc, const char *parcela) { campoDes(d, doc)->SetValue(campoDes(p, parcela)->Value()); };
    const QDateTime agora = DataHoraServidor();
    copia("docempparcod", "cprpgcprempparcod");
    // Code 0 and the status Lancado are set for every new row; the remaining fields come from the
    // current instalment or start blank or zero.
    campoDes(d, "doccod")->SetAsInteger(0);
    campoDes(d, "docbordcod")->SetAsInteger(0);
    campoDes(d, "docsta")->SetAsString(StatusDoc::Lancado);
    campoDes(d, "docdsta")->SetAsDateTime(agora);
    campoDes(d, "docdlan")->SetAsDateTime(agora);
    copia("docdemi", "cprdemi");
    copia("docdevparcod", "cprdevparcod");
    copia("docrcaparcod", "cprrcaparcod");
    copia("doc_conta_id", "cpr_conta_id");
    copia("doc_cc_id", "cpr_cc_id");
    copia("doc_cart_codigo", "cpr_cart_codigo");
    copia("doc_notafiscal", "cpr_notafiscal");
    for (const char *c : {"docdesc", "docjuros", "docdescb", "docjurosb"})
        campoDes(d, c)->SetAsInteger(0);
    if (campoDes(p, "cprpgbancod")->AsInteger() > 0)
        copia("docbancod", "cprpgbancod");
    campoDes(d, "docfunparcod")->SetAsInteger(CodigoUsuario);
    // With one marked instalment, the first row keeps that instalment's number. Otherwise rows
    // count up: a row added after two existing ones gets "3".
    const int existentes = QueryDocumentos.RecordCount();
    if (Quantidade == 1 && existentes == 0)
        copia("docparc", "cprpgparc");
    else
        campoDes(d, "docparc")->SetAsString(QString::number(existentes + 1));
    campoDes(d, "docnn")->SetAsString(QString());
    campoDes(d, "doc_arq_remessa")->SetAsString(QString());
    copia("docdvenc", "cprpgdvenc");
    copia("doc_d_competencia", "cprpg_d_competencia");
    copia("doctccod", "cprpgtccod");
    copia("doctipo", "cprtipo");
    campoDes(d, "docnum")->SetAsString(campoDes(p, "cprdocnum")->AsString());
    // The value starts as the bar 4 panel 4 difference, read back from its formatted text, so a
    // new row takes whatever is left to split.
    campoDes(d, "docv")->SetAsDecimal(TextoParaValor(m_paineis[4][4]));
    copia("docbolimpresso", "cprpgbolimpresso");
}

// Each refusal shows its message and cancels the post. The original due date docdvenco defaults to
// the due date. A document of kind "BO" with no number takes the invoice number.
void DesdobramentoEfetivacao::antesGravarDocumento(TDataSet *d)
{
    if (campoDes(d, "docdvenc")->IsNull())
        recusaDocumento(QStringLiteral("Informe a data de vencimento."));
    if (campoDes(d, "doctccod")->AsInteger() <= 0)
        recusaDocumento(QStringLiteral("Informe o Tipo de Cobrança."));
    if (campoDes(d, "doc_conta_id")->AsInteger() <= 0)
        recusaDocumento(QStringLiteral("Informe a Conta."));
    if (campoDes(d, "doc_cc_id")->AsInteger() <= 0)
        recusaDocumento(QStringLiteral("Informe o Centro de Custo."));
    if (valorDes(d, "docv") <= Decimal())
        recusaDocumento(QStringLiteral("O valor do Documento deve ser maior que zero."));
    if (campoDes(d, "docdvenco")->IsNull())
        campoDes(d, "docdvenco")->SetValue(campoDes(d, "docdvenc")->Value());
    if (tipoDocumento(campoDes(d, "doctccod")->AsInteger()) == QLatin1String("BO")
        && campoDes(d, "docnum")->AsString().trimmed().isEmpty())
        campoDes(d, "docnum")->SetAsString(campoDes(d, "doc_notafiscal")->AsString());
}

// Sums a column over the rows 1 to LinhasVisiveis, optionally only rows whose collection type is
// of the given kind. Null or unreadable values are skipped.
Decimal DesdobramentoEfetivacao::somaDocumentos(const char *campo, const QString &soTipo)
{
    Decimal soma;
    if (!QueryDocumentos.Active())
        return soma;
    const TField *f = campoDes(&QueryDocumentos, campo);
    const TField *cobranca = campoDes(&QueryDocumentos, "doctccod");
    const int linhas = LinhasVisiveis(&QueryDocumentos);
    for (int r = 1; r <= linhas; ++r) {
        if (!soTipo.isEmpty() && tipoDocumento(QueryDocumentos.ValueAt(r, cobranca).toInt()) != soTipo)
            continue;
        Decimal v;
        if (Decimal::fromVariant(QueryDocumentos.ValueAt(r, f), &v))
            soma += v;
    }
    return soma;
}

// The credit of the current row's debtor; zero when there are no rows or the credit can't be read.
Decimal DesdobramentoEfetivacao::creditoCliente()
{
    if (!QueryDocumentos.Active() || QueryDocumentos.IsEmpty())
        return Decimal();
    Decimal credito;
    Decimal::fromVariant(RetornaValor(QStringLiteral("select clicred from cli where cliparcod = :0"),
                                      campoDes(&QueryDocumentos, "docdevparcod")->AsInteger()),
                         &credito);
    return credito;
}

// The typed total is value minus credit launched plus credit used: docv 100 with 10 launched and 5
// used gives 95. Bar 4 shows what remains: marked count minus rows, marked total (bar 2 panel 4)
// minus the typed total, and return balance minus the "DC" documents.
void DesdobramentoEfetivacao::Totaliza()
{
    const int quantidade = QueryDocumentos.Active() ? QueryDocumentos.RecordCount() : 0;
    const Decimal total =
        somaDocumentos("docv") - somaDocumentos("doclanccredcli") + somaDocumentos("docbaicredcli");
    const Decimal devolucao = somaDocumentos("docv", QStringLiteral("DC"));
    defineBarra(3, 2, Decimal(quantidade).format(u"##,#00"));
    defineBarra(3, 4, total.format(u"#,##0.00"));
    defineBarra(3, 8, devolucao.format(u"#,##0.00"));
    defineBarra(4, 2, (Decimal(Quantidade) - Decimal(quantidade)).format(u"##,#00"));
    defineBarra(4, 4, (TextoParaValor(m_paineis[2][4]) - total).format(u"##,#0.00"));
    defineBarra(4, 6, (m_devolucao - devolucao).format(u"##,#0.00"));
    if (PaineisAlterados)
        PaineisAlterados();
}

bool DesdobramentoEfetivacao::SaiVencimento()
{
    return ConfirmaVencimentoDocumento(campoDes(&QueryDocumentos, "docdvenc"));
}

// If the "DC" documents exceed the return balance, the edited field is cleared and totals are
// redone. A balance of 50 with "DC" rows of 30 and 25, summing to 55, is refused. Otherwise only
// the remaining balance is updated.
bool DesdobramentoEfetivacao::confereDevolucao(TField *campo)
{
    const Decimal lancada = somaDocumentos("docv", QStringLiteral("DC"));
    if (lancada > m_devolucao) {
        Mensagem(QStringLiteral("Saldo para devolução insuficiente.\r\nSaldo disponível: ") + m_paineis[2][6]
                     + QStringLiteral("\r\nValor Lançado   : ") + lancada.format(u"#,##0.00"),
                 4);
        campo->Clear();
        Totaliza();
        return false;
    }
    defineBarra(4, 6, (m_devolucao - lancada).format(u"##,#0.00"));
    if (PaineisAlterados)
        PaineisAlterados();
    return true;
}

void DesdobramentoEfetivacao::SaiCobranca()
{
    // For a "DC" row, a value above the remaining return shown on bar 4 panel 6 is lowered to it
    // before the balance check.
    TField *valor = campoDes(&QueryDocumentos, "docv");
    if (tipoDocumento(campoDes(&QueryDocumentos, "doctccod")->AsInteger()) == QLatin1String("DC")) {
        const Decimal resto = TextoParaValor(m_paineis[4][6]);
        if (valorDes(&QueryDocumentos, "docv") > resto)
            valor->SetAsDecimal(resto);
    }
    confereDevolucao(valor);
}

void DesdobramentoEfetivacao::SaiValor()
{
    // Shows the customer credit still free (credit minus credit used) on bar 3 panel 6, then
    // checks the return balance again.
    defineBarra(3, 6, (creditoCliente() - somaDocumentos("docbaicredcli")).format(u"#,##0.00"));
    confereDevolucao(campoDes(&QueryDocumentos, "docv"));
}

bool DesdobramentoEfetivacao::SaiCredito(const QString &campo)
{
    TField *f = QueryDocumentos.FieldByName(campo);
    bool devolucao = false;
    const int linhas = LinhasVisiveis(&QueryDocumentos);
    // Customer credit can't be used while any row is of kind "DC", and the credit used across all
    // rows can't exceed the customer's credit. Either refusal clears the edited field.
    for (int r = 1; r <= linhas && !devolucao; ++r)
        devolucao = tipoDocumento(QueryDocumentos.ValueAt(r, campoDes(&QueryDocumentos, "doctccod")).toInt())
                    == QLatin1String("DC");
    if (devolucao) {
        Mensagem(QStringLiteral("Não possível utilizar crédiito de cliente em cobranças de devolução."), 4);
        f->Clear();
        return false;
    }
    const Decimal usado = somaDocumentos("docbaicredcli");
    const Decimal credito = creditoCliente();
    if (usado > credito) {
        Mensagem(QStringLiteral("Crédito insuficiente para esse cliente. "), 4);
        f->Clear();
        return false;
    }
    defineBarra(3, 6, (credito - usado).format(u"#,##0.00"));
    if (PaineisAlterados)
        PaineisAlterados();
    return true;
}

void DesdobramentoEfetivacao::SaiNumero(const QString &digitado)
{
    ValidaNumeroCheque(campoDes(&QueryDocumentos, "docnum"), campoDes(&QueryDocumentos, "doctccod")->AsInteger(),
                       campoDes(&QueryDocumentos, "docbancod"), campoDes(&QueryDocumentos, "docag"),
                       campoDes(&QueryDocumentos, "doccc"), digitado);
}

bool DesdobramentoEfetivacao::Efetiva(int caixa, int carregamento)
{
    if (Mensagem(QStringLiteral("Deseja efetivar estas parcelas?"), 16) != 6)
        return false;
    // Pending edits are posted first, so the checks and the service see the values as typed.
    if (QueryParcelas.State() == dsEdit)
        QueryParcelas.Post();
    if (QueryDocumentos.State() == dsEdit || QueryDocumentos.State() == dsInsert)
        QueryDocumentos.Post();
    if (Quantidade <= 0)
        throw Exception(QStringLiteral("Selecione pelo menos uma parcela."));
    if (carregamento <= 0)
        throw Exception(QStringLiteral("Selecione o Carregamento."));
    if (caixa <= 0)
        throw Exception(QStringLiteral("Selecione o Caixa."));
    TServicoEfetivacaoComContas servico(Tipo);
    // With no typed documents, the marked instalments are settled directly, and no transaction is
    // opened here.
    if (QueryDocumentos.IsEmpty()) {
        servico.EfetivarComBaixa(caixa, carregamento, &DsParcelas);
        return true;
    }
    // For invoices, the marked total must cover the return still to be split: 40 marked with 60 of
    // return left raises.
    if (Tipo == TTipoEfetivacao::NF && Total < TextoParaValor(m_paineis[4][6]))
        throw Exception(QStringLiteral("O valor restante das parcelas não efetivadas é menor que o valor da devolução "
                                       "que ainda deve ser desdobrada.\r\nVl não efetivada: ")
                        + Total.format(u"#,##0.00") + QStringLiteral("\r\nVl devolução    : ") + m_paineis[4][6]);
    // The documents a bank return linked to the first marked instalment
    // take the company as guarantor, in the renegotiation's transaction.
    QueryParcelas.DisableControls();
    QVariantList primeira;
    // Scans from the first row and stops at the first marked instalment, leaving the cursor on it;
    // DisableControls keeps the bound grid from following the scan.
    for (QueryParcelas.First(); !QueryParcelas.Eof(); QueryParcelas.Next())
        if (estaMarcada()) {
            primeira = {campoDes(&QueryParcelas, "cprpgcprempparcod")->AsInteger(),
                        campoDes(&QueryParcelas, "cprpgcprcod")->AsInteger(),
                        campoDes(&QueryParcelas, "cprpgcod")->AsInteger()};
            break;
        }
    QueryParcelas.EnableControls();
    TControleTransacao::IniciarTransacao(this);
    try {
        // The company code fills :0, and the three key parts of the marked instalment fill :1 to
        // :3.
        ExecutaSQL(QStringLiteral("update doc set docavalistaparcod=:0 where doccod in (select cdedoccod from cde where "
                                  "cdecprpgcprempparcod = :1 and cdecprpgcprcod = :2 and cdecprpgcod = :3)"),
                   QVariantList{CodigoEmpresa} + primeira);
        servico.EfetivarComRenegociacao(caixa, carregamento, &DsParcelas, &DsDocumentos);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    return true;
}

} // namespace kv
