#pragma once
// The choice of a base price book and the books its prices are copied
// into. The dialog writes nothing: the caller reads the base book, the
// target list "(0,...)" and the accepted flag after it closes.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TColumn;
class TDBGrid;
class TEdit;
class TLabel;

class TFormPrecoCopiaLivro : public TForm
{
    Q_OBJECT
public:
    explicit TFormPrecoCopiaLivro(QWidget *parent = nullptr);
    ~TFormPrecoCopiaLivro() override;

    TEdit *EditLPCod;
    TEdit *EditLPDes;
    TBitBtn *bbLP;
    TLabel *lbQtdeProd;
    TDBGrid *DBGridLP;
    TBitBtn *bbCopiar;
    TQuery QueryLP;
    TDataSource DsLP;

    // Read by the caller once the dialog is closed.
    int Aceito = 0;
    QString LivroBase;
    QString LivrosAlvo;

    // The books offered as targets: every book but the base.
    void AbreLivrosAlvo(int base);
    // Toggles the mark of the current row.
    void MarcaLivro();
    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void EditLPCodExit(TObject *Sender);
    void bbLPClick(TObject *Sender);
    void DBGridLPDblClick(TObject *Sender);
    void DBGridLPTitleClick(TColumn *Column);
    void bbCopiarClick(TObject *Sender);

private:
    QString m_marcaTitulo = QStringLiteral(" ");
    QString m_codigoEntrada;
};
