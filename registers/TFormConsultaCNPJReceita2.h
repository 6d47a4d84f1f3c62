#pragma once
// The public registration of a company, asked by its CNPJ from the company
// registry web service and shown in read-only edits; "Importar dados da
// Receita" closes the dialog with the import flag set, so the caller copies
// the edits into the partner. Esc closes it without importing.

#include "platform/ui/Forms.h"

class TBitBtn;
class TEdit;
class TPanel;

class TFormConsultaCNPJReceita2 : public TForm
{
    Q_OBJECT
public:
    explicit TFormConsultaCNPJReceita2(QWidget *parent = nullptr);
    ~TFormConsultaCNPJReceita2() override;

    TPanel *PanelTitulo;
    TEdit *Edit_CNPJ;
    TEdit *Edit_Inscricao;
    TEdit *Edit_Nome;
    TEdit *Edit_Fantasia;
    TEdit *Edit_Endereco;
    TEdit *Edit_Numero;
    TEdit *Edit_Complemento;
    TEdit *Edit_Cep;
    TEdit *Edit_Bairro;
    TEdit *Edit_Minicipio;
    TEdit *Edit_UF;
    TEdit *Edit_Fone;
    TEdit *Edit_email;
    TEdit *Edit_Situacao;
    TEdit *Edit_DtSituacao;
    TEdit *Edit_DtAbertura;
    TBitBtn *bbComsultar;
    TBitBtn *BitBtn1;

    // True only after "Importar dados da Receita".
    bool Importar = false;

    void bbComsultarClick(TObject *Sender);
    void BitBtn1Click(TObject *Sender);
};
