/*
 * Builds the screen for a product's alternative suppliers on top of TFormProdutoAlternativo. The
 * constructor lays out the supplier edits, a lookup button and five Percentual/Valor combo boxes
 * in PanelSai, registering each control for enabling. MontarPainel chooses TServicoCRUDProdutoFPE
 * and binds the grid to DsFPE over QFPE. It opens and filters the query, creates the supplier
 * lookup and maps each query field to its control in a TPainelGRID. Before a row is stored, the
 * hidden type edit is set to "A". The global FormProdutoFPE points at the most recently
 * constructed instance.
 */
#include "registers/TFormProdutoFPE.h"

#include "core/RotinasForm.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TPainelGRID.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMProduto.h"
#include "registers/TServicoProdutoBase.h"

// Set at the end of the constructor. It is cleared only by the instance it still points to, so
// destroying an older form leaves a newer one's pointer in place.
TFormProdutoFPE *FormProdutoFPE = nullptr;

TFormProdutoFPE::TFormProdutoFPE(QWidget *parent) : TFormProdutoAlternativo(parent)
{
    SetName(QStringLiteral("FormProdutoFPE"));
    SetCaption(QStringLiteral("Fornecedor Alternativo de Produto"));
    PanelTitulo->SetCaption(QStringLiteral("FORNECEDOR ALTERNATIVO DE PRODUTO[v16.11.07.01]"));
    // This is the base class's grid under another name, not a second grid.
    DBGridFPE = m_grade;
    DBGridFPE->SetName(QStringLiteral("DBGridFPE"));

    EditFpeCod = NovaEdit("EditFpeCod", QStringLiteral("Fornecedor"), 4, 20, 80);
    EditFpeCod->SetMaxLength(8);
    bbFPE = new TBitBtn(PanelSai);
    bbFPE->SetName(QStringLiteral("bbFPE"));
    bbFPE->SetBounds(88, 20, 24, 22);
    // The button joins m_controlesPainel so MudouEstado enables and disables it with the edits.
    // The base LimparPainel skips it because it is not a TEdit.
    m_controlesPainel << bbFPE;
    EditFPEDes = NovaEdit("EditFPEDes", {}, 116, 20, 300);
    EditFPEDes->SetReadOnly(true);
    // The edit is hidden, so it only carries the fpetipo value. The value "A" is written by
    // OnAntesGravar.
    EditFPETipo = NovaEdit("EditFPETipo", {}, 0, 0, 10);
    EditFPETipo->SetVisible(false);
    EditFPEcodproforn = NovaEdit("EditFPEcodproforn", QStringLiteral("Código no Fornecedor"), 422, 20, 150);
    EditFPEqtMaster = NovaEdit("EditFPEqtMaster", QStringLiteral("Qtde Master"), 578, 20, 80);
    EditFPEMult = NovaEdit("EditFPEMult", QStringLiteral("Multiplicador"), 664, 20, 80);

    // Each combo starts at index 0 (Percentual) and is registered for enabling. The LimparPainel
    // override returns it to index 0.
    auto combo = [this](const char *nome, int x, int y) {
        auto *c = new TComboBox(PanelSai);
        c->SetName(QString::fromLatin1(nome));
        c->SetItems({QStringLiteral("Percentual"), QStringLiteral("Valor")});
        c->SetItemIndex(0);
        c->SetBounds(x, y, 100, 22);
        m_controlesPainel << c;
        return c;
    };
    cbFPEFreteTipo = combo("cbFPEFreteTipo", 4, 66);
    EditFPEPercValorFrete = NovaEdit("EditFPEPercValorFrete", QStringLiteral("Frete"), 108, 66, 70);
    cbFPEIPITipo = combo("cbFPEIPITipo", 184, 66);
    EditFPEPercValorIPI = NovaEdit("EditFPEPercValorIPI", QStringLiteral("IPI"), 288, 66, 70);
    cbFPESTTipo = combo("cbFPESTTipo", 364, 66);
    EditFPEPercValorST = NovaEdit("EditFPEPercValorST", QStringLiteral("ST"), 468, 66, 70);
    cbFPEOutrasDespTipo = combo("cbFPEOutrasDespTipo", 4, 112);
    EditFPEPercValorOutrasDesp =
        NovaEdit("EditFPEPercValorOutrasDesp", QStringLiteral("Outras Despesas"), 108, 112, 70);
    cbFPEOutrasDespFornTipo = combo("cbFPEOutrasDespFornTipo", 184, 112);
    EditFPEPercValorOutrasDespForn =
        NovaEdit("EditFPEPercValorOutrasDespForn", QStringLiteral("Outras Desp. Fornecedor"), 288, 112, 70);
    // Creation already put this edit last. The call keeps it last, and MontarPainel gives the same
    // edit the Gravar role.
    DefinirUltimoControle(EditFPEPercValorOutrasDespForn);
    // Only these six edits accept digits. The supplier code, the supplier's product code and the
    // last expense edit are not in this list.
    for (TEdit *e : {EditFPEqtMaster, EditFPEMult, EditFPEPercValorFrete, EditFPEPercValorIPI, EditFPEPercValorST,
                     EditFPEPercValorOutrasDesp})
        (new TCompCtrl(e))->AceitarDigitos();
    FormProdutoFPE = this;
}

TFormProdutoFPE::~TFormProdutoFPE()
{
    if (FormProdutoFPE == this)
        FormProdutoFPE = nullptr;
}

// Called from FormCreate after the data module exists. The service is set first, so the toolbar
// handlers are ready before the panel is built.
void TFormProdutoFPE::MontarPainel()
{
    TDMProduto *dm = DM();
    DefinirServico(std::make_unique<TServicoCRUDProdutoFPE>(dm));
    DBGridFPE->SetDataSource(&dm->DsFPE);
    // QFPE is opened by product and company only when it is not active yet, so an already open
    // query is kept. Both cases are then filtered to alternative suppliers.
    if (!dm->QFPE.Active())
        dm->AbrirPorProdutoEmpresa(&dm->QFPE);
    dm->FiltrarFornecedoresAlternativos();

    // For tipo 1, the SQL fetches the description and fantasy name of the supplier partner with
    // the typed code. For tipo 2, it lists suppliers whose description matches, ordered by
    // description. Any other tipo leaves sql unchanged. Results fill EditFPEDes, and bbFPE
    // triggers the search.
    auto *lookup = new TCriadorLookup(EditFpeCod, {EditFPEDes}, bbFPE, [](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("select pardes,parfan from par      join forn on forparcod = parcod where parcod=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select parcod,pardes as Descrição,parfan as Fantasia,parcnpjcpf as CNPJ from par "
                                 "     join forn on forparcod = parcod where pardes like :0 order by pardes");
    });
    // Unlike the packaging screen, this panel is handed the lookup it should use.
    m_painel = std::make_unique<TPainelGRID>(DBGridFPE);
    m_painel->DefinirLookup(lookup);
    TQuery &q = dm->QFPE;
    const std::pair<const char *, QWidget *> campos[] = {
        {"fpeforparcod", EditFpeCod},
        {"pardes", EditFPEDes},
        {"fpetipo", EditFPETipo},
        {"fpecodproforn", EditFPEcodproforn},
        {"fpeqtmaster", EditFPEqtMaster},
        {"fpemult", EditFPEMult},
        {"fpefretetipovalor", cbFPEFreteTipo},
        {"fpefrete", EditFPEPercValorFrete},
        {"fpeipitipovalor", cbFPEIPITipo},
        {"fpeipi", EditFPEPercValorIPI},
        {"fpesttipovalor", cbFPESTTipo},
        {"fpest", EditFPEPercValorST},
        {"fpeoutrasdesptipovalor", cbFPEOutrasDespTipo},
        {"fpeoutrasdesp", EditFPEPercValorOutrasDesp},
        {"fpeoutrasdespforntipovalor", cbFPEOutrasDespFornTipo},
        {"fpeoutrasdespforn", EditFPEPercValorOutrasDespForn}};
    for (const auto &[nome, controle] : campos) {
        // The supplier code is the key, the last expense edit has the Gravar role, and every other
        // control gets 1. For example, fpeforparcod is Chave, fpeoutrasdespforn is Gravar, and
        // fpefrete is 1.
        const quint8 tipo = controle == EditFpeCod                       ? TPainelCampo::Chave
                            : controle == EditFPEPercValorOutrasDespForn ? TPainelCampo::Gravar
                                                                         : 1;
        m_painel->AdicionarCampo(q.FieldByName(QString::fromLatin1(nome)), controle, tipo, 0);
    }
    // Every row typed here is alternative.
    m_painel->OnAntesGravar = [this] { EditFPETipo->SetText(QStringLiteral("A")); };
}

// Runs on every state change through MudouEstado. The edits are cleared by the base, then every
// combo returns to Percentual.
void TFormProdutoFPE::LimparPainel()
{
    TFormProdutoAlternativo::LimparPainel();
    for (TComboBox *c : {cbFPEFreteTipo, cbFPEIPITipo, cbFPESTTipo, cbFPEOutrasDespTipo, cbFPEOutrasDespFornTipo})
        c->SetItemIndex(0);
}

// The supplier code takes the focus when altering begins.
QWidget *TFormProdutoFPE::PrimeiroControle() const
{
    return EditFpeCod;
}
