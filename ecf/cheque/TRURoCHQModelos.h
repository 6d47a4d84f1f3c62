#pragma once
// The cheque layouts of printers with a cheque station: per bank, the
// columns and lines where the amount, the amount in words, the payee, the
// city and the date go. Read from section "Formato" of the maker's library
// settings file (BemaFI32.INI), or from the built-in table when there is
// no such file.

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class TRURoCHQModelo
{
public:
    QString Banco;
    // ColunaValor, ColunaExtenso1, ColunaExtenso2, ColunaFavorecido,
    // ColunaCidade, ColunaDia, ColunaMes, ColunaAno, LinhaValor,
    // LinhaExtenso1, LinhaExtenso2, LinhaFavorecido, LinhaCidade: the order
    // of the file and of the printer's cheque command.
    std::array<int, 13> Posicoes{};

    int ColunaValor() const { return Posicoes[0]; }
    int LinhaCidade() const { return Posicoes[12]; }
};

class TRURoCHQModelos
{
public:
    // The settings file's name as written, whatever case the folder has.
    static constexpr const char *NomePadrao = "BemaFI32.INI";
    // Largest settings file read; a bigger one counts as unusable.
    static constexpr qint64 TamanhoMaximo = 1024 * 1024;

    explicit TRURoCHQModelos(bool donoDosObjetos = true);

    // The layout file; empty: BemaFI32.INI (any case) in PastaPadrao.
    QString NomeArquivo;
    // The folder of the default file; the program's folder unless set.
    QString PastaPadrao;

    int Count() const { return int(m_modelos.size()); }
    TRURoCHQModelo *Items(int i) const { return m_modelos.at(size_t(i)).get(); }
    int Add(TRURoCHQModelo *modelo);

    // The layout of a bank written as a number (1, 01 and 001 alike); the
    // generic "000" layout for a bank without its own; null when neither
    // exists. Loads the layouts when the list is empty; a bank that is no
    // number raises kv::EConvertError.
    TRURoCHQModelo *AchaModeloBanco(const QString &banco);
    // (Re)loads the list; when the file is missing or unusable the
    // fallback layouts are loaded and then ERURoException says so.
    void CarregarModelos();

    // The built-in table as "bank=layout" lines.
    static QStringList TabelaInterna();
    // The default file of a folder: the existing file named BemaFI32.INI
    // in any case, else that name in the folder.
    static QString ArquivoPadrao(const QString &pasta);

private:
    void carregaLinhas(const QStringList &linhas);
    std::vector<std::unique_ptr<TRURoCHQModelo>> m_modelos;
};
