#pragma once
// The recipient chooser of the "Mensagem" screen: active supervisors, sales
// representatives and users, filtered by type, marked one by one or all at
// once.

#include "core/TFormBase.h"

#include <QList>
#include <QString>

class QListWidget;
class TBitBtn;
class TStringGrid;

class TFormMensagemPara : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMensagemPara(QWidget *parent = nullptr);
    ~TFormMensagemPara() override;

    QListWidget *CheckListBox1;
    TBitBtn *BitBtn2;
    TStringGrid *DBGrid1;
    TBitBtn *BitBtn1;

    void BitBtn2Click(TObject *Sender);
    void BitBtn1Click(TObject *Sender);
    // Toggles the mark of a row; the title toggles every row.
    void MarcaLinha(int linha);
    void MarcaTodas();

    // What "&Incluir" hands back: the marked rows' names and codes, in order.
    QStringList Nomes;
    QStringList Codigos;

private:
    QList<int> m_codigos;
    bool m_todasMarcadas = false;
};

extern TFormMensagemPara *FormMensagemPara;

namespace kv {
// The types a filter tick stands for ("Supervisor" gives "SUP"...), and the
// statement of the candidates for the ticked types (all when none).
QString SqlDestinatarios(const QStringList &tipos);
}
