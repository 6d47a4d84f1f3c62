/*
 * Builds the screen for a product's alternative packagings. The constructor creates nineteen panel
 * edits in PanelSai and a hidden button used only by the unit lookup. Each edit gets an entry
 * handler that fills a default value when it is empty. MontarPainel chooses TServicoCRUDProdutoUVE
 * and binds the grid to DsUVE over QUVE, opening and filtering the query. It adds a unit lookup
 * and maps each field to its edit, with the description as key. Before each row is stored,
 * VerificarCodigoBarrasNaLista forces the type to "A" and rejects a barcode already used by
 * another packaging in the list, unless the company configuration allows it.
 */
#include "registers/TFormProdutoUVE.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TPainelGRID.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMProduto.h"
#include "registers/TServicoProdutoBase.h"

// Set at the end of the constructor. It is cleared only by the instance it still points to.
TFormProdutoUVE *FormProdutoUVE = nullptr;

TFormProdutoUVE::TFormProdutoUVE(QWidget *parent) : TFormProdutoAlternativo(parent)
{
    SetName(QStringLiteral("FormProdutoUVE"));
    SetCaption(QStringLiteral("Embalagem Alternativa de Produto"));
    PanelTitulo->SetCaption(QStringLiteral("EMBALAGEM ALTERNATIVA DE PRODUTO[v17.02.17.01]"));
    DBGridUVE = m_grade;
    DBGridUVE->SetName(QStringLiteral("DBGridUVE"));

    // The description is limited to 20 characters in upper case. MontarPainel makes it the key of
    // each row.
    EditUVEDes = NovaEdit("EditUVEDes", QStringLiteral("Descrição"), 4, 20, 150);
    EditUVEDes->SetMaxLength(20);
    EditUVEDes->SetCharCase(ecUpperCase);
    // LimparPainel clears this hidden edit at every state change. That is why it is written again
    // when PanelSai is entered and before each row is stored.
    EditUVETipo = NovaEdit("EditUVETipo", {}, 0, 0, 10);
    EditUVETipo->SetText(QStringLiteral("A"));
    EditUVETipo->SetVisible(false);
    EditUVEUn = NovaEdit("EditUVEUn", QStringLiteral("Unidade"), 160, 20, 70);
    EditUVEUn->SetMaxLength(8);
    EditUVEUn->SetCharCase(ecUpperCase);
    // The button is hidden and not added to m_controlesPainel. It exists only for the unit lookup
    // in MontarPainel.
    bbUVE = new TBitBtn(PanelSai);
    bbUVE->SetName(QStringLiteral("bbUVE"));
    bbUVE->SetVisible(false);
    EditUVEMult = NovaEdit("EditUVEMult", QStringLiteral("Multiplicador"), 236, 20, 80);
    EditUVEDiv = NovaEdit("EditUVEDiv", QStringLiteral("Divisor"), 322, 20, 80);
    EditUVECodBar = NovaEdit("EditUVECodBar", QStringLiteral("Código de Barras"), 408, 20, 150);
    EditUVEPesoLiq = NovaEdit("EditUVEPesoLiq", QStringLiteral("Peso Líquido"), 564, 20, 90);
    EditUVEPesoBruto = NovaEdit("EditUVEPesoBruto", QStringLiteral("Peso Bruto"), 660, 20, 90);
    EditUVEAltura = NovaEdit("EditUVEAltura", QStringLiteral("Altura"), 4, 66, 80);
    EditUVELargura = NovaEdit("EditUVELargura", QStringLiteral("Largura"), 90, 66, 80);
    EditUVEProfundidade = NovaEdit("EditUVEProfundidade", QStringLiteral("Profundidade"), 176, 66, 80);
    EditUVEVolume = NovaEdit("EditUVEVolume", QStringLiteral("Volume"), 262, 66, 80);
    EditUVELitros = NovaEdit("EditUVELitros", QStringLiteral("Litros"), 348, 66, 80);
    EditUVEPercDifPreco = NovaEdit("EditUVEPercDifPreco", QStringLiteral("% Dif. Preço"), 434, 66, 80);
    EditUVEUsaQtdeFrac = NovaEdit("EditUVEUsaQtdeFrac", QStringLiteral("Venda Fracionada"), 4, 112, 40);
    EditUVEDispEtiq = NovaEdit("EditUVEDispEtiq", QStringLiteral("Etiqueta"), 110, 112, 40);
    EditUVEDispEntr = NovaEdit("EditUVEDispEntr", QStringLiteral("Entrada"), 216, 112, 40);
    EditUVEDispVen = NovaEdit("EditUVEDispVen", QStringLiteral("Venda"), 322, 112, 40);
    EditUVEDispFV = NovaEdit("EditUVEDispFV", QStringLiteral("Força de Vendas"), 428, 112, 40);
    DefinirUltimoControle(EditUVEDispFV);
    // Only the unit and the label, entry and sale flags accept unaccented upper case. The
    // fractional sale and sales-force flags are not in this list.
    for (TEdit *e : {EditUVEUn, EditUVEDispEtiq, EditUVEDispEntr, EditUVEDispVen})
        (new TCompCtrl(e))->AceitarMaiusculasSemAcento();

    // An empty edit offers the usual value of its field on entry.
    const std::pair<TEdit *, const char *> padroes[] = {
        {EditUVEDes, nullptr},          {EditUVEUn, "UN"},           {EditUVEMult, "1"},
        {EditUVEDiv, "1"},              {EditUVECodBar, nullptr},    {EditUVEPesoLiq, "0"},
        {EditUVEPesoBruto, "0"},        {EditUVEAltura, "0"},        {EditUVELargura, "0"},
        {EditUVEProfundidade, "0"},     {EditUVEVolume, "0"},        {EditUVELitros, "0"},
        {EditUVEPercDifPreco, "0"},     {EditUVEUsaQtdeFrac, "N"},   {EditUVEDispEtiq, "N"},
        {EditUVEDispEntr, "S"},         {EditUVEDispVen, "S"},       {EditUVEDispFV, "S"}};
    // Each OnEnter runs EntraCampo, fills the default only when there is one and the edit is
    // empty, then selects all text so typing replaces it. Entering an empty EditUVEMult shows "1"
    // selected, while one holding "12" keeps "12". The description and barcode have no default and
    // stay empty.
    for (const auto &[edit, padrao] : padroes) {
        edit->OnEnter = [edit, padrao](TObject *s) {
            EntraCampo(s);
            if (padrao && edit->Text().isEmpty())
                edit->SetText(QString::fromLatin1(padrao));
            edit->SelectAll();
        };
        // Every edit but the description also runs SaiCampo on exit.
        if (edit != EditUVEDes)
            edit->OnExit = [](TObject *s) { SaiCampo(s); };
    }
    FormProdutoUVE = this;
}

TFormProdutoUVE::~TFormProdutoUVE()
{
    if (FormProdutoUVE == this)
        FormProdutoUVE = nullptr;
}

void TFormProdutoUVE::MontarPainel()
{
    TDMProduto *dm = DM();
    DefinirServico(std::make_unique<TServicoCRUDProdutoUVE>(dm));
    DBGridUVE->SetDataSource(&dm->DsUVE);
    // Packagings open by product alone, while suppliers open by product and company. Either way an
    // active query is kept, then filtered to alternative packagings.
    if (!dm->QUVE.Active())
        dm->AbrirPorProduto(&dm->QUVE);
    dm->FiltrarEmbalagensAlternativas();

    // The unit lookup fills only EditUVEUn, with SQL built over table unidade with key uncod. It
    // is not handed to the panel, and no pointer to it is kept.
    new TCriadorLookup(EditUVEUn, {}, bbUVE, TCriadorSQL(QStringLiteral("unidade"), QStringLiteral("uncod"),
                                                         QStringLiteral("undes as descricao"))
                                                 .Provedor());

    m_painel = std::make_unique<TPainelGRID>(DBGridUVE);
    TQuery &q = dm->QUVE;
    const std::pair<const char *, TEdit *> campos[] = {
        {"uvedes", EditUVEDes},
        {"uvetipo", EditUVETipo},
        {"uveun", EditUVEUn},
        {"uvemult", EditUVEMult},
        {"uvedivunit", EditUVEDiv},
        {"uvecodbar", EditUVECodBar},
        {"uvepesoliq", EditUVEPesoLiq},
        {"uvepesobruto", EditUVEPesoBruto},
        {"uvealtura", EditUVEAltura},
        {"uvelargura", EditUVELargura},
        {"uveprofundidade", EditUVEProfundidade},
        {"uvevolume", EditUVEVolume},
        {"uvelitro", EditUVELitros},
        {"uvepercdifpreco", EditUVEPercDifPreco},
        {"uvepermitirvendafracionada", EditUVEUsaQtdeFrac},
        {"uvedispetiq", EditUVEDispEtiq},
        {"uvedispentr", EditUVEDispEntr},
        {"uvedispven", EditUVEDispVen},
        {"uvedispfv", EditUVEDispFV}};
    for (const auto &[nome, edit] : campos) {
        // The description is the key, the sales-force flag has the Gravar role, and every other
        // edit gets 1. For example, uvedes is Chave, uvedispfv is Gravar, and uvemult is 1.
        const quint8 tipo = edit == EditUVEDes      ? TPainelCampo::Chave
                            : edit == EditUVEDispFV ? TPainelCampo::Gravar
                                                    : 1;
        m_painel->AdicionarCampo(q.FieldByName(QString::fromLatin1(nome)), edit, tipo, 0);
    }
    // The barcode check runs before each row is stored through the panel.
    m_painel->OnAntesGravar = [this] { VerificarCodigoBarrasNaLista(); };
    // Every row typed here is alternative, whatever the hidden edit held.
    PanelSai->OnEnter = [this](TObject *) { EditUVETipo->SetText(QStringLiteral("A")); };
}

void TFormProdutoUVE::VerificarCodigoBarrasNaLista()
{
    // The type is written before any early return, so every stored row leaves with "A".
    EditUVETipo->SetText(QStringLiteral("A"));
    const QString codbar = EditUVECodBar->Text();
    // An empty barcode skips the whole scan and the configuration query.
    if (codbar.isEmpty())
        return;
    TQuery &q = DM()->QUVE;
    TField *des = q.FieldByName(QStringLiteral("uvedes"));
    TField *cb = q.FieldByName(QStringLiteral("uvecodbar"));
    QString outra;
    {
        // Controls are disabled so the grid does not follow the scan. The position is bookmarked
        // so it can be restored.
        q.DisableControls();
        const TBookmark posicao = q.GetBookmark();
        // Restaura's destructor runs even if the loop throws. It goes back to the bookmark when
        // that is still valid, then re-enables the controls.
        struct Restaura {
            TQuery &q;
            TBookmark b;
            ~Restaura()
            {
                if (b && q.BookmarkValid(b))
                    q.GotoBookmark(b);
                q.EnableControls();
            }
        } restaura{q, posicao};
        // Rows whose description equals the typed one are taken as the row being edited and
        // skipped. The first other row with the same barcode names the conflict: with "CX12" typed
        // and row "CX6" holding that barcode, outra becomes "CX6".
        for (q.First(); !q.Eof(); q.Next())
            if (des->AsString() != EditUVEDes->Text() && cb->AsString() == codbar) {
                outra = des->AsString();
                break;
            }
    }
    // outra stays a null QString when no other row matched.
    if (outra.isNull())
        return;
    // The company configuration is queried only once a duplicate is found. A value of "S" for
    // CodigoEmpresa allows the duplicate.
    if (RetornaValor(QStringLiteral("select conf_permite_dupli_codbarras from conf where confempparcod=:0"),
                     CodigoEmpresa)
            .toString()
        == QLatin1String("S"))
        return;
    // The message names the packaging already using the barcode. The exception is raised on the
    // barcode field.
    throw TExcecaoDataSet(QStringLiteral("Este Código de Barras esta sendo usado nesse DataSet na embalagem: ") + outra,
                          cb, true);
}

// The description takes the focus when altering begins.
QWidget *TFormProdutoUVE::PrimeiroControle() const
{
    return EditUVEDes;
}
