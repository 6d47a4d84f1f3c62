/*
 * Sends cheques to custody. Select lists the company's open cheque documents (doctipo CRC or CRO,
 * status LA, collection type of kind CH), narrowed by the filters on the form. In the grid the
 * user marks rows and types each row's discount, interest, payment date, account, cost centre and
 * other values; marking fills the payment date and number, and the status bar follows the count
 * and sums of marked rows. Save checks each marked row, can require one collection type for a
 * grouped posting, validates the register's date and passes the list to kv::GravaCustodia, after
 * which the list is read again.
 */
#include "finance/cash/TFormCustCheque.h"

#include "core/EstadoBotoes.h"
#include "finance/cash/ListaCheques.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/CustodiaCheque.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// Points at the open instance; the destructor clears it only while it still points at that form.
TFormCustCheque *FormCustCheque = nullptr;

TFormCustCheque::TFormCustCheque(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCustCheque"));
    SetCaption(QStringLiteral("Custodia de Cheque"));
    SetKeyPreview(true);
    resize(1100, 640);
    // ToolButton3 is the Selecionar button that runs the search; tbGravar stays disabled until a
    // search lists rows.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbGravar, "tbGravar"}, {&ToolButton3, "tbBuscar"}, {nullptr, ""},
                                {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               60, 36);
    ToolButton3->SetName(QStringLiteral("ToolButton3"));
    ToolButton3->SetCaption(QStringLiteral("&Selecionar"));
    kv::PainelTituloEm(this, QStringLiteral("CUSTODIA DE CHEQUE [v17.07.26.1]"));
    // Each code field with its search button and description.
    const auto codigo = [this](const char *nome, const char *rotulo, int x, int y, const char *porCodigo,
                               const char *busca, TEdit *&edit, TEdit *&descricao, TBitBtn *&botao) {
        // Each code field pairs a by-code query, whose :0 is the typed code, with a search query,
        // whose :0 is matched with like. TCompCtrl then limits the code field to digits.
        const kv::CodigoBusca c = kv::CodigoComLookup(
            this, nome, rotulo, x, y, ProvedorSQL(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)));
        edit = c.codigo, descricao = c.descricao, botao = c.botao;
        (new TCompCtrl(edit))->AceitarDigitos();
    };
    codigo("EditCxCod", "Caixa", 8, 40, "select cxdes from cx where cxcod=:0",
           "select cxcod,cxdes from cx where cxdes like :0 order by cxdes", EditCxCod, EditCxDes, bbCx);
    EditCxDes->SetName(QStringLiteral("EditCxDes"));
    bbCx->SetName(QStringLiteral("bbCx"));
    // Whether these two options show depends on settings read at the end of the constructor.
    CheckAgrupLanc = kv::CaixaEm(this, "CheckAgrupLanc", "Agrupa Lançamento", 340, 58, 150);
    CheckOutrasCob =
        kv::CaixaEm(this, "CheckOutrasCob", "Permite Agrupamento com Cobranças Distintas", 500, 58, 300);
    EditDoc = kv::TextoFiltroEm(this, "EditDoc", "Doc/Cheque", 8, 84, 100);
    EditNF = kv::TextoFiltroEm(this, "EditNF", "N.Fiscal", 116, 84, 100);
    // Both queries keep the collection-type lookup to types of kind CH, the same kind the listing
    // requires.
    codigo("EditTCCod", "Tipo de cobrança", 224, 84, "select tcdes from tc where tccod=:0 and tctdoc='CH' ",
           "select tccod,tcdes from tc where tcdes like :0 and tctdoc='CH' order by tcdes ", EditTCCod, EditTCDes,
           bbTC);
    bbTC->SetName(QStringLiteral("bbTC"));
    codigo("EditDev", "Devedor", 552, 84, "select pardes as Descrição from par where parcod=:0",
           "select parcod as Código,pardes as Razão, parfan as Fantasia, parcnpjcpf as CNPJCPF from par where pardes "
           "like :0 order by Razão;",
           EditDev, EditDevDes, bbDev);
    bbDev->SetName(QStringLiteral("bbDev"));
    codigo("EditGrupo", "Grupo de Cliente", 8, 128, "select cg_descricao from cliente_grupo where cg_codigo=:0",
           "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 order by cg_descricao",
           EditGrupo, EditGrupoDes, bbGrupo);
    bbGrupo->SetName(QStringLiteral("bbGrupo"));
    // DTPVenc1 and DTPVenc2 bound the period, ComboData picks which date they apply to, and
    // Qualquer Data drops the period altogether.
    DTPVenc1 = kv::DataEm(this, "DTPVenc1", 340, 144);
    DTPVenc2 = kv::DataEm(this, "DTPVenc2", 458, 144);
    CheckQData = kv::CaixaEm(this, "CheckQData", "Qualquer Data", 576, 146, 120);
    ComboData = new TComboBox(this);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    // Index 1, due date, is the default; the item order matches the datas array in
    // ToolButton3Click.
    ComboData->SetItemIndex(1);
    ComboData->setGeometry(700, 144, 150, 22);

    kv::PreparaListaCheques(QueryDoc, DsDoc);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 8, 180, 1080, 380,
                          {{"check", " "},           {"doctipo", "Tipo"},        {"docdlan", "Dt.Emissão"},
                           {"docdvenc", "Dt.Venc"},  {"pardes", "Parceiro"},     {"doc_notafiscal", "N.Fiscal"},
                           {"docv", "Valor"},        {"docdescb", "Desc.B"},     {"docjurosb", "Juros.B"},
                           {"valor_pag", "Valor.Pag"}, {"docdpag", "Dt.Pag"},    {"docnum", "Doc/Cheque"},
                           {"docbancod", "Cod.Banco"}, {"bandes", "Banco"},      {"docag", "Agência"},
                           {"doccc", "C.Corr"},      {"doc_conta_id", "Cod.Conta"}, {"conta_descricao", "Conta"},
                           {"doctccod", "Cod.Cob"},  {"tcdes", "Cobrança"},      {"doc_cc_id", "C.Custo"},
                           {"cc_descricao", "Centro de Custo"},
                           {"docobs", "Obs"},        {"doccod", "Cod.Doc"},      {"docsta", "Sta"}});
    // The three callbacks toggle the current row, toggle every row, and fill one value into all
    // marked rows (the F9 action named in the status bar). The list names the columns that last
    // action may fill. Totals are redone only when kv::AtribuirMesmoValorMarcados returns true,
    // and ComAviso reports a failure.
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { MarcarLinha(); }, [this] { MarcarTodos(); },
        [this] {
            kv::ComAviso([&] {
                if (kv::AtribuirMesmoValorMarcados(DBGrid1, QueryDoc, StatusBar1->Panels(0)))
                    mostraTotais();
            });
        },
        {QStringLiteral("doc_notafiscal"), QStringLiteral("docdescb"), QStringLiteral("docjurosb"),
         QStringLiteral("docdpag"), QStringLiteral("docnum"), QStringLiteral("docbancod"), QStringLiteral("doccc"),
         QStringLiteral("doc_conta_id"), QStringLiteral("doctccod"), QStringLiteral("doc_cc_id"),
         QStringLiteral("docobs")});
    // The cost centres that take postings: the company's lowest level.
    const QString nivel = QString::number(
        RetornaValor(QStringLiteral("select conf_nivel_maximo_cc from conf where confempparcod = :0"), CodigoEmpresa)
            .toInt());
    kv::LigaColunasCodigo(
        DBGrid1, QueryDoc,
        {{QStringLiteral("docbancod"), QStringLiteral("bandes"),
          QStringLiteral("Select bandes from ban where bancod = :0"),
          QStringLiteral("Select bancod as Código,bandes as Descrição from ban where cast(bancod as varchar(254)) Like "
                         ":0 order by bancod")},
         {QStringLiteral("doc_conta_id"), QStringLiteral("conta_descricao"),
          QStringLiteral("Select conta_descricao from conta where conta_id = :0 and conta_status<>'I'"),
          QStringLiteral("Select conta_id as Código,conta_descricao as Descrição, gc_descricao as grupo from conta join "
                         "grupo_conta on conta_gc_id = gc_id where cast(conta_id as varchar(254)) Like :0 and "
                         "conta_status<>'I' order by conta_id")},
         {QStringLiteral("doctccod"), QStringLiteral("tcdes"), QStringLiteral("Select tcdes from tc where tccod = :0"),
          QStringLiteral("Select tccod as Código,tcdes as Descrição from tc where cast(tccod as varchar(254)) Like :0 "
                         "order by tccod")},
         {QStringLiteral("doc_cc_id"), QStringLiteral("cc_descricao"),
          QStringLiteral("Select cc_descricao from centro_custo where cc_id = :0 and cc_nivel = ") + nivel,
          QStringLiteral("Select cc_id as Código,cc_descricao as Descrição from centro_custo where cast(cc_id as "
                         "varchar(254)) Like :0 and cc_nivel = ")
              + nivel + QStringLiteral(" order by cc_id")}});
    // StatusBar1 shows the hint. StatusLanc's three panels show the marked count, the marked docv
    // sum and the marked valor_pag sum.
    StatusBar1 = kv::BarraEstadoEm(this, {600});
    StatusLanc = kv::BarraEstadoEm(this, {200, 300, 300});
    StatusLanc->SetName(QStringLiteral("StatusLanc"));
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    ToolButton3->OnClick = [this](TObject *) { ToolButton3Click(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };

    // Grouping starts checked whenever it is shown. tbGravarClick counts an option only while it
    // is visible, so a hidden box never takes effect even if checked.
    CheckAgrupLanc->setVisible(kv::ConfigBaixa("conf_agrup_doc_baixa"));
    CheckAgrupLanc->SetChecked(CheckAgrupLanc->isVisibleTo(this));
    CheckOutrasCob->setVisible(kv::ConfigBaixa("conf_permite_agrup_cob_dist"));
}

TFormCustCheque::~TFormCustCheque()
{
    if (FormCustCheque == this)
        FormCustCheque = nullptr;
}

void TFormCustCheque::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    StatusBar1->Panels(0)->SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
    // The period starts as today on the server clock for both ends.
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    CaixaFuncionario(EditCxCod, EditCxDes);
    // Save stays off until a search returns rows.
    tbGravar->setEnabled(false);
}

void TFormCustCheque::ToolButton3Click()
{
    // Index 0 filters by posting date and index 1 by due date, matching ComboData's items.
    static const char *const datas[] = {"docdlan", "docdvenc"};
    kv::ComAviso([&] {
        // The company is parameter :0. Each filter below passes its value through kv::ParametroSQL
        // with this list and appends the returned text, and the whole list then opens the query.
        QVariantList valores{CodigoEmpresa};
        const auto valor = [&valores](const QVariant &v) { return kv::ParametroSQL(valores, v); };
        QString sql = QStringLiteral(
            "select cast(' ' as char(1)) as check, docdevparcod,pardes,doccod,doctipo,docsta,docdvenc,docv,docnum,"
            "doctccod,docbancod,docdescb,docjurosb,docdesc,docjuros,docdpag,docdbai,docag,doccc,cast(docdlan as date) "
            "as docdlan,docdsta,docfunparcod,doc_conta_id,doc_cc_id,doc_notafiscal,(docv-docdescb+docjurosb) as "
            "valor_pag,doccustoddt,cast(docobs as varchar(254)) as docobs,tcdes,(select bandes from ban where "
            "bancod = docbancod) as bandes,(select conta_descricao from conta where conta_id = doc_conta_id) as "
            "conta_descricao,(select cc_descricao from centro_custo where cc_id = doc_cc_id) as cc_descricao "
            "from doc join tc on tccod=doctccod and "
            "tctdoc='CH' left join par on docdevparcod=parcod left join cli on cliparcod = parcod left join "
            "cliente_grupo on cli_cg_codigo = cg_codigo where doctipo in ('CRC','CRO') and docsta in ('LA') and "
            "docempparcod=:0");
        // The period applies only when Qualquer Data is unchecked and a date kind is chosen.
        if (!CheckQData->Checked() && ComboData->ItemIndex() >= 0)
            sql += kv::CondicaoPeriodo(datas[ComboData->ItemIndex()], DTPVenc1->Date(), DTPVenc2->Date(), valores);
        const auto codigo = [](TEdit *e, const char *nome) {
            // A field that gives no code becomes 0, and only codes above 0 add a condition.
            return kv::CodigoDoFiltro(e->Text(), QString::fromUtf8(nome)).value_or(0);
        };
        if (const int tc = codigo(EditTCCod, "Tipo de cobrança"); tc > 0)
            sql += QStringLiteral(" and doctccod=") + valor(tc);
        // Note and cheque numbers match anywhere in the field: typing 12 finds 0123 and 912.
        if (!EditNF->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and doc_notafiscal like ") + valor(QLatin1Char('%') + EditNF->Text().trimmed() + QLatin1Char('%'));
        if (!EditDoc->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and docnum like ") + valor(QLatin1Char('%') + EditDoc->Text().trimmed() + QLatin1Char('%'));
        if (const int dev = codigo(EditDev, "Devedor"); dev > 0)
            sql += QStringLiteral(" and docdevparcod=") + valor(dev);
        if (const int g = codigo(EditGrupo, "Grupo de Cliente"); g > 0)
            sql += QStringLiteral(" and cg_codigo=") + valor(g);
        kv::AbreComValores(QueryDoc, sql + QStringLiteral(" order by docdvenc,docnum"), valores);
        // The amount paid follows the discount and interest typed.
        for (const char *c : {"docdescb", "docjurosb"})
            QueryDoc.FieldByName(QString::fromLatin1(c))->OnChange = [this](TField *) {
                // Example: docv 1000.00 with a 50.00 discount and 10.00 interest gives valor_pag
                // 960.00. These handlers are set again after each open of the query.
                QueryDoc.FieldByName(QStringLiteral("valor_pag"))
                    ->SetAsDecimal(QueryDoc.FieldByName(QStringLiteral("docv"))->AsDecimal()
                                   - QueryDoc.FieldByName(QStringLiteral("docdescb"))->AsDecimal()
                                   + QueryDoc.FieldByName(QStringLiteral("docjurosb"))->AsDecimal());
            };
        // An empty result keeps Save disabled, so a save cannot run against a list with nothing to
        // mark.
        tbGravar->setEnabled(!QueryDoc.IsEmpty());
        // The row's own values are typed in the grid, which is read-only
        // only while it lists nothing.
        DBGrid1->SetReadOnly(QueryDoc.IsEmpty());
        mostraTotais();
    });
}

void TFormCustCheque::MarcarLinha()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    // Rows without an account or a cost centre cannot be marked, and the message tells which one
    // is missing.
    if (QueryDoc.FieldByName(QStringLiteral("doc_conta_id"))->IsNull()) {
        Mensagem(QStringLiteral("Esse documento não possui uma conta."), 4);
        return;
    }
    if (QueryDoc.FieldByName(QStringLiteral("doc_cc_id"))->IsNull()) {
        Mensagem(QStringLiteral("Esse documento não possui um Centro de Custo."), 4);
        return;
    }
    // Toggles between X and a space.
    const bool marcar = QueryDoc.FieldByName(QStringLiteral("check"))->AsString() != QLatin1String("X");
    QueryDoc.Edit();
    QueryDoc.FieldByName(QStringLiteral("check"))->SetAsString(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    // Filled before Post, so the payment date and number are posted together with the mark.
    completaMarca(QueryDoc, marcar);
    QueryDoc.Post();
    mostraTotais();
}

void TFormCustCheque::MarcarTodos()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    // Only documents with an account and a cost centre can be posted.
    kv::MarcaTodosDaLista(
        QueryDoc, DBGrid1->Columns(0),
        [](const TDataSet &d) {
            return !d.FieldByName(QStringLiteral("doc_conta_id"))->IsNull()
                   && !d.FieldByName(QStringLiteral("doc_cc_id"))->IsNull();
        },
        [this](TDataSet &d, bool marcada) { completaMarca(d, marcada); });
    mostraTotais();
}

void TFormCustCheque::completaMarca(TDataSet &linha, bool marcada)
{
    // Marking sets the payment date to today's server date at midnight, and unmarking clears it.
    if (marcada)
        linha.FieldByName(QStringLiteral("docdpag"))->SetAsDateTime(QDateTime(DataHoraServidor().date(), QTime()));
    else
        linha.FieldByName(QStringLiteral("docdpag"))->Clear();
    // A blank cheque number takes the invoice number, whether the row is being marked or unmarked.
    if (linha.FieldByName(QStringLiteral("docnum"))->AsString().trimmed().isEmpty())
        linha.FieldByName(QStringLiteral("docnum"))
            ->SetAsString(linha.FieldByName(QStringLiteral("doc_notafiscal"))->AsString());
}

void TFormCustCheque::mostraTotais()
{
    if (!QueryDoc.Active())
        return;
    // Counts by index through ValueAt, so the grid's cursor does not move.
    int marcados = 0;
    const TField *marca = QueryDoc.FieldByName(QStringLiteral("check"));
    for (int r = 1; r <= QueryDoc.RecordCount(); ++r)
        marcados += QueryDoc.ValueAt(r, marca).toString() == QLatin1String("X") ? 1 : 0;
    StatusLanc->Panels(0)->SetText(QString::number(marcados));
    StatusLanc->Panels(1)->SetText(kv::SomaMarcados(QueryDoc, "docv").format(u"#,#0.00"));
    StatusLanc->Panels(2)->SetText(kv::SomaMarcados(QueryDoc, "valor_pag").format(u"#,#0.00"));
}

void TFormCustCheque::tbGravarClick()
{
    if (!QueryDoc.Active())
        return;
    const auto campo = [this](const char *c) { return QueryDoc.FieldByName(QString::fromLatin1(c)); };
    std::vector<kv::ChequeCustodia> cheques;
    int primeiraCobranca = 0;
    // An option counts only when its box is both visible and checked.
    const bool agrupar = CheckAgrupLanc->isVisibleTo(this) && CheckAgrupLanc->Checked();
    const bool outras = CheckOutrasCob->isVisibleTo(this) && CheckOutrasCob->Checked();
    // Walks the marked rows in listing order. The first refusal, or a confirmation not answered
    // with 6, ends the save before anything is written.
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        if (campo("check")->AsString() != QLatin1String("X"))
            continue;
        kv::ChequeCustodia c;
        c.codigo = campo("doccod")->AsInteger();
        c.status = campo("docsta")->AsString().trimmed();
        c.valor = campo("docv")->AsDecimal();
        c.desconto = campo("docdescb")->AsDecimal();
        c.juros = campo("docjurosb")->AsDecimal();
        c.numero = campo("docnum")->AsString();
        c.notaFiscal = campo("doc_notafiscal")->AsString();
        c.cobranca = campo("doctccod")->AsInteger();
        c.banco = campo("docbancod")->AsInteger();
        c.conta = campo("doc_conta_id")->AsInteger();
        c.centroCusto = campo("doc_cc_id")->AsInteger();
        c.agencia = campo("docag")->AsString();
        c.contaCorrente = campo("doccc")->AsString();
        c.observacao = campo("docobs")->AsString();
        c.pagamento = campo("docdpag")->AsDateTime();
        const QString quem = QString::number(c.codigo) + QStringLiteral(" - ") + campo("pardes")->AsString();
        // A discount that kv::ExcedeDezPorCento flags against the value needs confirmation; any
        // answer other than 6 stops the save.
        if (kv::ExcedeDezPorCento(c.desconto, c.valor)
            && Mensagem(QStringLiteral("Valor de descontos informado no documento ") + quem
                            + QStringLiteral(" excede a 10%. Deseja continuar?"),
                        16)
                   != 6)
            return;
        // For a grouped posting, status AN or CS in any marked row refuses the whole group.
        if (agrupar) {
            if (c.status == QLatin1String("AN")) {
                Mensagem(QStringLiteral("O agrupamento não deve possuir título antecipado."), 4);
                return;
            }
            if (c.status == QLatin1String("CS")) {
                Mensagem(QStringLiteral("O agrupamento não deve possuir título em custódia."), 4);
                return;
            }
            // The first marked row sets the collection type that the rest must share unless
            // Permite Agrupamento com Cobranças Distintas is on. For example, type 3 followed by
            // type 5 shows both descriptions and saves nothing.
            if (cheques.empty())
                primeiraCobranca = c.cobranca;
            else if (!outras && c.cobranca != primeiraCobranca) {
                const auto des = [](int tc) {
                    return RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"), tc).toString();
                };
                Mensagem(QStringLiteral("Para se Agrupar o lançamento os documentos selecionados devem ser do mesmo "
                                        "Tipo de Cobrança.\r\n")
                             + des(primeiraCobranca) + QStringLiteral("\r\n") + des(c.cobranca),
                         4);
                return;
            }
        }
        // Interest is checked in the same way as the discount, after the grouping rules.
        if (kv::ExcedeDezPorCento(c.juros, c.valor)
            && Mensagem(QStringLiteral("Valor de juros informado no documento ") + quem
                            + QStringLiteral(" excede a 10%. Deseja continuar?"),
                        16)
                   != 6)
            return;
        // Every marked row needs a payment date; marking fills one, but it can be cleared in the
        // grid.
        if (!c.pagamento.isValid()) {
            Mensagem(QStringLiteral("Informe a data de pagamento do documento ") + c.numero + QLatin1Char('.'), 8);
            return;
        }
        cheques.push_back(c);
    }
    // Reached with an empty list only when no row is marked.
    if (cheques.empty()) {
        Mensagem(QStringLiteral("Selecione ao menos um documento."), 8);
        return;
    }
    const QDateTime agora = DataHoraServidor();
    // The register's date is checked against the server time, which is also the time the save
    // uses.
    if (!ValidaDataCaixa(EditCxCod, agora))
        return;
    // A grouped posting needs its own confirmation before the general one that states the cheque
    // count.
    if (agrupar
        && Mensagem(QStringLiteral("Tem certeza que deseja Agrupar os Lançamentos selecionados em um mesmo Movimento "
                                   "de caixa?"),
                    16)
               != 6)
        return;
    if (Mensagem(QStringLiteral("Número de cheques para custódia: %1. Prosseguir com o procedimento de custodia?")
                     .arg(cheques.size()),
                 16)
        != 6)
        return;
    // Read from the register field only after every check has passed.
    const int caixa = StrToInt(EditCxCod->Text().trimmed());
    // Saved or not, the list is read again: a failure drops its unsaved
    // edits, marks and payment dates with the rolled-back transaction.
    kv::ComAviso([&] { kv::GravaCustodia(cheques, caixa, agrupar, outras, agora); });
    ToolButton3Click();
}
