/*
 * Invoice-return reason register: the flat register base gets the DsTDVNF source and a description
 * of table tdvnf with its key, description, listing and the invoice usage that blocks deletion.
 * This form adds only a penalty percentage editor and a damage flag.
 */
#include "registers/TFormTDVNF.h"

#include "core/FiltrosTecla.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ModuloCadastrosPlanos.h"
#include "registers/RotinasCadastros.h"

TFormTDVNF *FormTDVNF = nullptr;

TFormTDVNF::TFormTDVNF(QWidget *parent)
    : kv::FormCadastroPlano(
          parent, kv::FonteCadastro(QStringLiteral("DsTDVNF")),
          kv::MembroSimples(QStringLiteral("Motivos de Devolução de Nota Fiscal"), 76, QStringLiteral("tdvnf"),
                            QStringLiteral("tdvnf_id"), QStringLiteral("tdvnf_descricao"),
                            QStringLiteral("Tipos de Devolução"), QStringLiteral("o Tipo de Devolução"),
                            QStringLiteral("select nfmotivdevolnfcod from nf where nfmotivdevolnfcod = :0 limit 1"),
                            QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em Nota "
                                           "Fiscal!")))
{
    SetName(QStringLiteral("FormTDVNF"));
    auto *rotulo = new TLabel(this, QStringLiteral("% Penalidade"));
    rotulo->SetBounds(8, 126, 90, 16);
    // The penalty is bound to tdvnf_penalidade on the source the base was given.
    DBEdit2 = kv::EditDoCampo(this, Fonte(), "DBEdit2", "tdvnf_penalidade", 8, 144, 90);
    // Each keypress goes through the value filter before reaching the editor.
    DBEdit2->OnKeyPress = [this](TObject *s, QChar &k) { DBEdit2KeyPress(s, k); };
    DBCheckBox1 = new TDBCheckBox(this, QStringLiteral("Trata avarias"));
    DBCheckBox1->SetName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setGeometry(120, 144, 140, 20);
    // The check box writes S when ticked and N when cleared into tdvnf_trataavaria.
    DBCheckBox1->SetValueChecked(QStringLiteral("S"));
    DBCheckBox1->SetValueUnchecked(QStringLiteral("N"));
    DBCheckBox1->SetDataSource(Fonte());
    DBCheckBox1->SetDataField(QStringLiteral("tdvnf_trataavaria"));
    resize(560, 200);
}

void TFormTDVNF::DBEdit2KeyPress(TObject *, QChar &Key)
{
    // A percentage: digits and one decimal separator, never negative.
    FiltraValor(Key, DBEdit2->Text(), false, false);
}
