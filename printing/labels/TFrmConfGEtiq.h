#pragma once
// "Cadastro Geral de Layouts de Etiquetas": the label sheet layouts printed
// on ordinary printers (`confgetiq`, shared by every company), with a test
// sheet that fills every line of every label of one page.

#include "core/TFormBaseCadastro.h"
#include "platform/report/Relatorio.h"

#include <vector>

class TDBComboBox;
class TDBEdit;

class TFrmConfGEtiq : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFrmConfGEtiq(QWidget *parent = nullptr);
    ~TFrmConfGEtiq() override;

    TDBEdit *DBEditId;
    TDBEdit *DBEdit2; // description
    TDBComboBox *DBComboImpressora, *DBComboPagina, *DBComboFonte;
    TToolButton *ToolButton3; // "&Testar"

    void FormShow(TObject *Sender);
    // The test sheet of the layout on the screen, in the preview.
    void ToolButton3Click(TObject *Sender);
    // The pages of that test sheet.
    std::vector<kv::PaginaRel> PaginasTeste() const;
};

extern TFrmConfGEtiq *FrmConfGEtiq;
