/*
 * Builds the payment-plan register on the shared CRUD form: description, instalment conditions, a
 * read-only instalment count, average term, finance percentage, a column from 1 to 10, a type and
 * three S/N flags. The type group and plpgtipo are kept in step by position in tipos: MostraTipo
 * copies the field to the group on every row and state change, and a click copies the group back
 * only while inserting or editing. CriarModulo creates the plan data module and only then binds
 * the flags and the column box to it.
 */
#include "registers/TFormPlpg.h"

#include "core/TCompCtrl.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMPlpg.h"

TFormPlpg *FormPlpg = nullptr;

namespace {

// Letter i is the stored code for group item i: P for Principal, D for Derivado, E for Especial,
// so the order must match SetItems.
const char *const tipos = "PDE";

// Returns a box that stores S when ticked and N when not, with no data source; CriarModulo
// attaches one later.
TDBCheckBox *marca(QWidget *pai, const char *nome, const char *legenda, const char *campo, int x, int y)
{
    auto *c = new TDBCheckBox(pai, QString::fromUtf8(legenda));
    c->SetName(QString::fromLatin1(nome));
    c->SetDataField(QString::fromLatin1(campo));
    c->SetValueChecked(QStringLiteral("S"));
    c->SetValueUnchecked(QStringLiteral("N"));
    c->SetBounds(x, y, 140, 20);
    return c;
}

} // namespace

TFormPlpg::TFormPlpg(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormPlpg"));
    SetCaption(QStringLiteral("Manutenção de Planos de Pagamento"));
    PanelCodigo->SetCaption(QStringLiteral("PLANO DE PAGAMENTO [V16.09.15.01]"));
    resize(640, 460);
    DBEdit2 = EditRotulado(QStringLiteral("plpgdes"), 10, 10, 400, QStringLiteral("Descrição"));
    DBEdit2->SetName(QStringLiteral("DBEdit2"));
    (new TCompCtrl(DBEdit2))->AceitarMaiusculasSemAcento();
    DBEdit3 = EditRotulado(QStringLiteral("plpgcondicao"), 10, 56, 300, QStringLiteral("Condições (Parcelas)"));
    DBEdit3->SetName(QStringLiteral("DBEdit3"));
    // Typed characters are filtered by DBEdit3KeyPress.
    DBEdit3->OnKeyPress = [this](TObject *s, QChar &k) { DBEdit3KeyPress(s, k); };
    new TCompCtrl(DBEdit3);
    DBEditNumParc = EditRotulado(QStringLiteral("plpgnumparc"), 320, 56, 90, QStringLiteral("Número Parc."));
    DBEditNumParc->SetName(QStringLiteral("DBEditNumParc"));
    DBEditNumParc->SetReadOnly(true);
    DBEditPzMedio = EditRotulado(QStringLiteral("plpgpzmedio"), 420, 56, 90, QStringLiteral("Prazo médio"));
    DBEditPzMedio->SetName(QStringLiteral("DBEditPzMedio"));
    (new TCompCtrl(DBEditPzMedio))->AceitarDigitos();
    DBEditPercFin = EditRotulado(QStringLiteral("plpgpercfin"), 520, 56, 80, QStringLiteral("%Fin."));
    DBEditPercFin->SetName(QStringLiteral("DBEditPercFin"));
    (new TCompCtrl(DBEditPercFin))->AceitarNumeros();

    auto *rotuloCol = new TLabel(Painel, QStringLiteral("Coluna *"));
    rotuloCol->SetBounds(10, 102, 80, 16);
    DBComboBoxCol = new TDBComboBox(Painel);
    DBComboBoxCol->SetName(QStringLiteral("DBComboBoxCol"));
    DBComboBoxCol->SetDataField(QStringLiteral("plpgcol"));
    // The items are the texts "1" to "10", stored in plpgcol and explained by the legend below.
    for (int i = 1; i <= 10; ++i)
        DBComboBoxCol->addItem(QString::number(i));
    DBComboBoxCol->SetBounds(10, 120, 80, 22);

    RadioGroupTipo = new TRadioGroup(Painel, QStringLiteral("Tipo **"));
    RadioGroupTipo->SetName(QStringLiteral("RadioGroupTipo"));
    RadioGroupTipo->SetItems({QStringLiteral("Principal"), QStringLiteral("Derivado"), QStringLiteral("Especial")});
    RadioGroupTipo->SetBounds(100, 100, 150, 90);
    RadioGroupTipo->OnClick = [this](TObject *) {
        TDataSet *d = &DMPlpg->QPlpg;
        const int i = RadioGroupTipo->ItemIndex();
        // m_mostrandoTipo blocks the write while MostraTipo sets the index, so showing a row never
        // changes it; no selection or browse state writes nothing. Example: clicking Derivado (1)
        // while inserting writes tipos[1], 'D'.
        if (m_mostrandoTipo || i < 0 || (d->State() != dsInsert && d->State() != dsEdit))
            return;
        d->FieldByName(QStringLiteral("plpgtipo"))->SetAsString(QString(QLatin1Char(tipos[i])));
    };

    DBCheckBoxDisp = marca(Painel, "DBCheckBoxDisp", "Disponível", "plpgdisp", 270, 104);
    DBCheckBoxNegociado = marca(Painel, "DBCheckBoxNegociado", "Negociado", "plpgnegociado", 270, 128);
    DBCheckBoxDispFV = marca(Painel, "DBCheckBoxDispFV", "Força de Vendas", "plpgdispfv", 270, 152);

    auto *legenda = new TLabel(Painel,
                               QStringLiteral("1 para prazo médio A Vista\n2 para prazo médio 07 Dias\n3 para prazo "
                                              "médio 14 Dias\n4 para prazo médio 21 Dias\n5 para prazo médio 28 "
                                              "Dias\n6 para prazo médio 35 Dias\n7 para prazo médio 42 Dias\n8 para "
                                              "prazo médio 49 Dias\n9 para prazo médio 56 Dias\n10 para prazo médio "
                                              "63 Dias"));
    legenda->SetBounds(10, 196, 200, 170);
    auto *legendaTipo = new TLabel(
        Painel, QStringLiteral("- Planos de Pagamento Principais:\nA Vista, 07 Dias, 14 Dias, 21 Dias, 28 Dias, 35 "
                               "Dias, 42 Dias, 49 Dias, 56 Dias e 63 Dias.\n- Os derivados, são os planos contendo "
                               "mais de 1 parcela.\n- Os planos especiais são os utilizados no ambiente dados "
                               "gerenciais do cliente."));
    legendaTipo->setWordWrap(true);
    legendaTipo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    legendaTipo->SetBounds(220, 196, 400, 120);

    FocoBusca = DBEdit2;
    Textos = {QStringLiteral("plpgdes"), QStringLiteral("o Plano de Pagamento"),
              QStringLiteral("select plpgcod,plpgdes from plpg where plpgdes like :0 order by plpgdes"),
              QStringLiteral("Condições de Pagamento"),
              QStringLiteral("select plpgcod,plpgdes from plpg order by plpgdes")};
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *) { MostraTipo(); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) {
        RadioGroupTipo->SetEnabled(e != tetConsulta);
        // Also runs on state changes, so after a cancel the group shows the stored type again.
        MostraTipo();
    };
}

TFormPlpg::~TFormPlpg() = default;

kv::ModuloCadastroSimples *TFormPlpg::CriarModulo()
{
    DMPlpg = new TDMPlpg(this);
    // These controls were built in the constructor, before the module existed, so their data
    // source can only be set here.
    for (TDBCheckBox *c : {DBCheckBoxDisp, DBCheckBoxNegociado, DBCheckBoxDispFV})
        c->SetDataSource(&DMPlpg->DsPlpg);
    DBComboBoxCol->SetDataSource(&DMPlpg->DsPlpg);
    return DMPlpg;
}

void TFormPlpg::DBEdit3KeyPress(TObject *, QChar &Key)
{
    // Allows digits, ';' between instalments, backspace (8) and Enter (13); any other key becomes
    // the null character and is dropped. Example: "30;60" passes, while "30,60" loses its comma.
    const bool aceita = (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QLatin1Char(';') || Key == QChar(8) || Key == QChar(13);
    if (!aceita)
        Key = QChar(0);
}

void TFormPlpg::MostraTipo()
{
    if (!DMPlpg || !DMPlpg->QPlpg.Active())
        return;
    const QString tipo = DMPlpg->QPlpg.FieldByName(QStringLiteral("plpgtipo"))->AsString();
    m_mostrandoTipo = true;
    // An empty type clears the selection, and so does a letter outside "PDE", since indexOf gives
    // -1; for example, 'E' gives 2, Especial.
    RadioGroupTipo->SetItemIndex(tipo.isEmpty() ? -1 : int(QByteArray(tipos).indexOf(tipo.at(0).toLatin1())));
    // The flag is reset right away, so the click handler ignores only the change SetItemIndex
    // makes here.
    m_mostrandoTipo = false;
}
